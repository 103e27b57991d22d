#include "desktop/MainWindowFields.h"

#include <QApplication>
#include <QLineEdit>

#include "desktop/MainWindow.h"
#include "desktop/TextFit.h"

namespace orbilog {

void Form1StatusFields::Write(FieldId field, std::string_view text) {
    QLineEdit* box = nullptr;
    switch (field.Kind) {
    case FieldKind::Text1:
        if (field.Index >= 0 && field.Index < AnalogChannels) box = form_.Text1[field.Index];
        break;
    case FieldKind::Text2:
        box = form_.Text2;
        break;
    case FieldKind::Text3:
        if (field.Index >= 0 && field.Index < static_cast<int>(form_.Text3.size())) box = form_.Text3[field.Index];
        break;
    case FieldKind::Text4:
        box = form_.Text4;
        break;
    }
    if (box == nullptr) return;
    const QString shown = field.Kind == FieldKind::Text1
                              ? ShownValue(text)
                              : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    form_.FitBoxText(box, shown);
    box->setText(shown);
    box->setCursorPosition(0);  // a long text shows its start
}

void Form1StatusFields::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString Form1StatusFields::ShownValue(std::string_view text) const {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString separator = form_.locale().decimalPoint();
    if (separator != u'.') shown.replace(u'.', separator);
    return shown;
}

}  // namespace orbilog
