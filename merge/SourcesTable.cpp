/*
 * Writes a merged log's field sources as CSV text: a fixed header line, then one line for each
 * FieldSource in the order of merged.Sources. Numbers are written with to_chars, and text cells
 * are quoted only when they could break the CSV. A source index that names no entry of names is
 * written as "combined".
 */
#include "merge/SourcesTable.h"

#include <charconv>

namespace orbilog::merge {
namespace {

void AppendNumber(std::string& out, std::size_t value) {
    char text[24];
    // The largest size_t has at most 20 decimal digits, so 24 characters always fit; only the
    // digits up to the returned end pointer are appended.
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A CSV cell, quoted when it holds a separator, a quote or a line end.
void AppendCell(std::string& out, std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        // A quote inside a cell is doubled, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string_view CheckName(MergedCheck check) {
    switch (check) {
    case MergedCheck::Passes: return "passes";
    case MergedCheck::Fails: return "fails";
    case MergedCheck::Disagree: return "disagree";
    }
    // Reached only for a value outside the three enumerators.
    return "fails";
}

}  // namespace

std::string SourcesCsv(const MergedLog& merged, const std::vector<std::string>& names) {
    std::string out = "frame,stamp,channel,source,check\n";
    for (const FieldSource& field : merged.Sources) {
        AppendNumber(out, field.Frame);
        out += ',';
        AppendCell(out, field.Stamp);
        out += ',';
        AppendNumber(out, static_cast<std::size_t>(field.Channel));
        out += ',';
        // Combined (-1), any other negative value and any index past the end of names all fall to
        // "combined".
        const bool named = field.Source >= 0 && static_cast<std::size_t>(field.Source) < names.size();
        AppendCell(out, named ? std::string_view(names[static_cast<std::size_t>(field.Source)]) : "combined");
        out += ',';
        out += CheckName(field.Check);
        out += '\n';
    }
    return out;
}

}  // namespace orbilog::merge
