#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "archive/Reader.h"
#include "telemetry/Telemetry.h"

class QTableWidget;

namespace orbilog {

// The archived values of a pass whose log is gone, read only: one row per
// frame (its date and time), one column per analog channel, each value as
// the channel's box would show it, "." where the frame has none.
class ArchivedPassView final : public QDialog {
    Q_OBJECT

public:
    ArchivedPassView(const std::array<ChannelInfo, SlotsPerFrame>& channels, const QString& path,
                     const std::vector<archive::PassFrame>& frames, QWidget* parent = nullptr);

    QTableWidget* Table() const { return table_; }

private:
    QTableWidget* table_;
};

}  // namespace orbilog
