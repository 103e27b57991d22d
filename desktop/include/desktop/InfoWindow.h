#pragma once

#include <QWidget>

#include "OrbilogVersion.h"

class QFrame;
class QLabel;

namespace orbilog {

// The Info window: title, version and three credit lines. Fixed size;
// closing it deletes it.
class Form2 : public QWidget {
    Q_OBJECT

public:
    explicit Form2(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

private:
    void Form2_Load();
};

// The release date the Info window shows beside OrbilogVersion.
inline constexpr const char* OrbilogReleaseDate = "20.03.2006";

}  // namespace orbilog
