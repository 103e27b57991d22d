#pragma once

#include <QWidget>

#include "OrbilogVersion.h"

class QFrame;
class QLabel;

namespace orbilog {

// The Info window: title, version and three credit lines. Fixed size;
// closing it deletes it.
class InfoWindow : public QWidget {
    Q_OBJECT

public:
    explicit InfoWindow(QWidget* parent = nullptr);

    QLabel* TitleLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QFrame* TopLine = nullptr;
    QLabel* FirstCredit = nullptr;
    QLabel* SecondCredit = nullptr;
    QLabel* ThirdCredit = nullptr;

private:
    void OnLoad();
};

// The release date the Info window shows beside OrbilogVersion.
inline constexpr const char* OrbilogReleaseDate = "20.03.2006";

}  // namespace orbilog
