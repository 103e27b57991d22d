#pragma once

#include <QDateEdit>

namespace orbilog {

// A date box that takes a whole date typed in one go, "02.08.1988", also
// over a selection of several of its parts (the whole text, say). A plain
// QDateEdit refuses a digit typed over several parts, and takes the
// separator typed after a part it has filled and left as a second step on.
class DateEntry final : public QDateEdit {
    Q_OBJECT

public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool advanced_ = false;  // the last key, a digit, filled its part and moved to the next
};

}  // namespace orbilog
