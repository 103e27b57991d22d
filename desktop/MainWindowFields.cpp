/*
 * Texts written to the view's boxes are shown at once, or, while busy and when the field has a
 * slot, held per slot until busy ends; showing fits the text to its box through the view and
 * records it as shown.
 */
#include "desktop/MainWindowFields.h"

#include <QApplication>
#include <QLineEdit>

#include "desktop/LogView.h"
#include "desktop/TextFit.h"

namespace orbilog {

void MainWindowFields::Write(FieldId field, std::string_view text) {
    const int slot = SlotOf(field);
    // A second write to the same slot while busy replaces the held text, so only the last one is
    // shown.
    if (busy_ && slot >= 0) {
        held_[static_cast<std::size_t>(slot)] = std::string(text);
        return;
    }
    Show(field, text);
}

void MainWindowFields::Show(FieldId field, std::string_view text) {
    QLineEdit* box = view_.FieldBox(field);
    if (box == nullptr) return;
    shown_[static_cast<std::size_t>(SlotOf(field))] = std::string(text);
    const QString shown = field.Kind == FieldKind::ValueBox
                              ? ShownValue(text)
                              : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    view_.FitBoxText(box, shown);
    box->setText(shown);
    box->setCursorPosition(0);  // a long text shows its start
}

void MainWindowFields::SetBusy(bool busy) {
    // A repeated call with the same value does nothing, so the wait cursor is set once and
    // restored once.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    for (int slot = 0; slot < FieldSlots; ++slot) {
        std::optional<std::string>& text = held_[static_cast<std::size_t>(slot)];
        if (!text) continue;
        Show(FieldAtSlot(slot), *text);
        text.reset();
    }
    QApplication::restoreOverrideCursor();
}

QString MainWindowFields::ShownValue(std::string_view text) const { return view_.ShownValue(text); }

}  // namespace orbilog
