#include "desktop/DateEntry.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace orbilog {

namespace {

bool IsSeparator(QChar c) { return !c.isDigit(); }

}  // namespace

void DateEntry::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.front().isDigit();
    const bool separator = typed.size() == 1 && typed.front().isPrint() && !digit;
    if (separator && advanced_) {
        // The digit before filled its part and moved on already: the
        // separator typed after it is no second step.
        advanced_ = false;
        event->accept();
        return;
    }
    const QLineEdit* edit = lineEdit();
    const QString selected = edit->selectedText();
    if (digit && std::any_of(selected.begin(), selected.end(), IsSeparator)) {
        // The parts are digits between separators: the part where the
        // selection starts has as many separators before it as its index.
        const QString before = edit->text().left(edit->selectionStart());
        setSelectedSection(sectionAt(static_cast<int>(std::count_if(before.begin(), before.end(), IsSeparator))));
    }
    const int part = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    advanced_ = digit && currentSectionIndex() != part;
}

}  // namespace orbilog
