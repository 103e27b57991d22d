#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "telemetry/StatusFields.h"

namespace orbilog {

class LogView;

// The status fields as the main window's text boxes show them. Values come
// with "." and are shown with the decimal separator of the window's locale;
// while busy the wait cursor shows. The window is not drawn while a load
// runs, so what a load writes is kept and shown once, with each field's last
// text, when it ends: a header's date, times and count come 501 times a log.
class MainWindowFields final : public StatusFields {
public:
    explicit MainWindowFields(LogView& view) : view_(view) {}

    void Write(FieldId field, std::string_view text) override;
    void SetBusy(bool busy) override;
    // A value's text as the window shows it: "." becomes the window's separator.
    QString ShownValue(std::string_view text) const;
    // The text each field shows, as written to it (a value with ".").
    const std::array<std::string, FieldSlots>& Texts() const { return shown_; }
    // The window is not drawn while a load runs, so only the last text of
    // each field is ever seen.
    bool WantsEveryWrite() const override { return false; }

private:
    void Show(FieldId field, std::string_view text);

    LogView& view_;
    bool busy_ = false;
    std::array<std::optional<std::string>, FieldSlots> held_;  // the last text of each field while busy
    std::array<std::string, FieldSlots> shown_;                // what each field shows
};

}  // namespace orbilog
