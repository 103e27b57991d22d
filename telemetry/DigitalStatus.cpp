/*
 * Maps the status points onto bits of hexadecimal words in the store's DigitalWords. Point i is
 * bit 11 - i % 12 of word i / 12, so each word carries twelve points, highest bit first. The point
 * table is built once, on the first call to StatusPoints. StatusPointText parses the word with
 * ParseHex and picks the set or clear text. StatusPointShownText writes the point's name and "no
 * data" instead when the word's text is empty.
 */
#include "telemetry/DigitalStatus.h"

#include "telemetry/LeadingNumber.h"

namespace orbilog {
namespace {

// Views of string literals, so they stay valid for the whole program.
struct PointTexts {
    std::string_view Set;
    std::string_view Clear;
};

// Text when set and text when clear of points 0 to 95.
constexpr std::array<PointTexts, StatusPointCount> kPointTexts = {{
    {"145 MHz Power ON", "145 MHz Power OFF"},
    {"435 MHz Power ON", "435 MHz Power OFF"},
    {"2401 MHz Power ON", "2401 MHz Power OFF"},
    {"TLM Mode Select DWELL", "TLM Mode Select RUN"},
    {"TLM DWELL Load ON", "TLM DWELL Load OFF"},
    {"TLM DWELL Source ON", "TLM DWELL Source OFF"},
    {"OBC Power ON", "OBC Power OFF"},
    {"OBC Error Count 1", "OBC Error Count 0"},
    {"OBC Error Count 1", "OBC Error Count 0"},
    {"OBC Bootstrap PROM", "OBC Bootstrap UART"},
    {"OBC Eror Count 1", "OBC Error Count 0"},
    {"OBC Bootstrap B", "OBC Bootstrap A"},
    {"Boom Pyros ARM", "Boom Pyros SAFE"},
    {"Boom Pyros HOLD", "Boom Pyros FIRE"},
    {"Boom Deployment ARM", "Boom Deployment SAFE"},
    {"Boom Deployment HOLD", "Boom Deployment DEPLOY"},
    {"Boom Deployment RETRACT", "Boom Deployment EXTEND"},
    {"Magnetorquers ARM", "Magnetorquers SAVE"},
    {"X Magnetorquers OFF", "X Magnetorquers ON"},
    {"Y Magnetorquers OFF", "Y Magnetorquers ON"},
    {"Z Magnetorquers OFF", "Z Magnetorquers ON"},
    {"Magnetorquers FORWARD", "Magnetorquers REVERSE"},
    {"435 MHz PSK NRZIC", "435 MHz PSK NRZI"},
    {"2401 MHz PSK NRZIC", "2401 MHz PSK NRZI"},
    {"Magnetorquers LOW", "Magnetorquers HIGH"},
    {"Digital Power ON", "Digital Power OFF"},
    {"CCD Power ON", "CCD Power OFF"},
    {"CCD Int. Periode 1", "CCD Int. Periode 0"},
    {"CCD Int. Periode 1", "CCD Int. Periode 0"},
    {"CCD Amplifier Gain 1", "CCD Amplifier Gain 0"},
    {"CCD Amplifier Gain 1", "CCD Amplifier Gain 0"},
    {"DSR Power ON", "DSR Power OFF"},
    {"DSR Mode WRITE", "DSR Mode READ"},
    {"DSR Mode RUN", "DSR Mode RESET"},
    {"Geiger A Power ON", "Geiger A Power OFF"},
    {"Geiger B Power ON", "Geiger B Power OFF"},
    {"Geiger C Power ON", "Geiger C Power OFF"},
    {"SPT EHT Power ON", "SPT EHT Power OFF"},
    {"DCE expt. Power ON", "DCE expt. Power OFF"},
    {"DCE RUN", "DCE RESET"},
    {"DCE PROM Select B", "DCE PROM Select A"},
    {"DCE Clock Rate 1.8", "DCE Clock Rate 0.9"},
    {"NavMag Power ON", "NavMag Power OFF"},
    {"SpaceDust Power ON", "SpaceDust Power OFF"},
    {"Status Cal. 1", "Status Cal. 0"},
    {"BCR Status B", "BCR Status A"},
    {"435 MHz Modulation PSK", "435 MHz Modulation AFSK"},
    {"2401 MHz Modulation PSK", "2401 MHz Modulation AFSK"},
    {"OBC Serial Comm ENABLED", "OBC Serial Comm DISABLED"},
    {"DCE Serial Comm ENABLED", "DCE Serial Comm DISABLED"},
    {"144 MHz Channel B", "144 MHz Channel A"},
    {"438 MHz Channel B", "438 MHz Channel A"},
    {"1269 MHz Channel B", "1269 MHz Channel A"},
    {"Watchdog ENABLED", "Watchdog DISABLED"},
    {"Watchdog Reset RESET", "Watchdog Reset RUN"},
    {"145 MHz Data Sel 1", "145 MHz Data Sel 0"},
    {"145 MHz Data Sel 1", "145 MHz Data Sel 0"},
    {"145 MHz Data Sel 1", "145 MHz Data Sel 0"},
    {"145 MHz Data Sel 1", "145 MHz Data Sel 0"},
    {"145 MHz Data Sel 1", "145 MHz Data Sel 0"},
    {"145 MHz Data Sel 1", "145 MHz Data Sel 0"},
    {"145 MHz Data Rate 1", "145 MHz Data Rate 0"},
    {"145 MHz Data Rate 1", "145 MHz Data Rate 0"},
    {"435 MHz Data Rate 1", "435 MHz Data Rate 0"},
    {"435 MHz Data Rate 1", "435 MHz Data Rate 0"},
    {"435 MHz Data Rate 1", "435 MHz Data Rate 0"},
    {"P/W Counter Control RESET", "P/W Counter Control COUNT"},
    {"VHF/UHF Lock Prot ENABLED", "VHF/UHF Lock Prot DISABLED"},
    {"Status Cal. 1", "Status Cal. 0"},
    {"144 MHz RX Data YES", "144 MHz RX Data NO"},
    {"438 MHz RX Data YES", "438 MHz RX Data NO"},
    {"1269 MHz RX Data YES", "1269 MHz RX Data NO"},
    {"P/W Plate Control 1", "P/W Plate Control 0"},
    {"P/W Plate Control 1", "P/W Plate Control 0"},
    {"P/W Plate Control 1", "P/W Plate Control 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"Space Dust 1", "Space Dust 0"},
    {"DSR Write compl. YES", "DSR Write compl. NO"},
    {"1802 CWO Output 1", "1802 CWO Output 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
    {"OBC TLM Port 1", "OBC TLM Port 0"},
}};

// Point 0 is word 0, bit 11; point 13 is word 1, bit 10; point 95 is word 7, bit 0.
std::array<StatusPoint, StatusPointCount> BuildStatusPoints() {
    std::array<StatusPoint, StatusPointCount> points{};
    for (int i = 0; i < StatusPointCount; ++i)
        points[static_cast<std::size_t>(i)] = {i, i / 12, 11 - i % 12, kPointTexts[static_cast<std::size_t>(i)].Set,
                                               kPointTexts[static_cast<std::size_t>(i)].Clear};
    return points;
}

}  // namespace

// Strips a "0x" or "&H" prefix before the digits are read. The second character is upper-cased for
// the comparison only, so "0x", "0X", "&h" and "&H" all match; the first character must be exactly
// '0' or '&'. A text shorter than two characters is read as it is.
std::int32_t ParseHex(std::string_view text) {
    if (text.size() >= 2) {
        const char a = text[0];
        const char b = static_cast<char>(text[1] == 'x' ? 'X' : text[1] == 'h' ? 'H' : text[1]);
        if ((a == '0' && b == 'X') || (a == '&' && b == 'H')) text.remove_prefix(2);
    }
    // More than eight hexadecimal digits keep the low 32 bits.
    return LeadingHexNumber(text);
}

const std::array<StatusPoint, StatusPointCount>& StatusPoints() {
    // A function-local static: built on the first call, with initialisation that is thread-safe
    // since C++11. The returned reference stays valid for the program's lifetime.
    static const std::array<StatusPoint, StatusPointCount> points = BuildStatusPoints();
    return points;
}

namespace {

std::string LineStart(int point) {
    // The extra blank for single-digit points lines up the colons. "Ch  #5 : " and "Ch #12 : " are
    // both nine characters.
    std::string line = point < 10 ? "Ch  #" : "Ch #";
    line += std::to_string(point);
    line += " : ";
    return line;
}

// What a point is, without its state: "145 MHz Power", "DCE Clock Rate".
// The state is the last word of either text; the clear text names the point,
// as the set text of point 10 misspells the name.
std::string_view PointName(int point) {
    const std::string_view clear = StatusPoints().at(static_cast<std::size_t>(point)).TextClear;
    // Cuts at the last blank, so "DCE Clock Rate 0.9" gives "DCE Clock Rate". A text with no blank
    // would be returned whole, since substr takes npos as "to the end".
    return clear.substr(0, clear.rfind(' '));
}

}  // namespace

std::string StatusPointText(const TelemetryStore& store, int point) {
    // at() throws std::out_of_range for a point outside the table.
    const StatusPoint& entry = StatusPoints().at(static_cast<std::size_t>(point));
    const std::int32_t value = ParseHex(store.DigitalWords[static_cast<std::size_t>(entry.Word)]);
    // For example, point 13 reads word 1. A value of 0x400 has bit 10 set, giving "Ch #13 : Boom
    // Pyros HOLD".
    const bool set = (value & (1 << entry.Bit)) != 0;
    std::string line = LineStart(point);
    line += set ? entry.TextSet : entry.TextClear;
    return line;
}

// Only the presence of the word's text counts here; its parsed value does not.
bool StatusPointKnown(const TelemetryStore& store, int point) {
    const StatusPoint& entry = StatusPoints().at(static_cast<std::size_t>(point));
    return !store.DigitalWords[static_cast<std::size_t>(entry.Word)].empty();
}

// For example, point 41 with an empty word gives "Ch #41 : DCE Clock Rate no data".
std::string StatusPointShownText(const TelemetryStore& store, int point) {
    if (StatusPointKnown(store, point)) return StatusPointText(store, point);
    std::string line = LineStart(point);
    line += PointName(point);
    line += " no data";
    return line;
}

}  // namespace orbilog
