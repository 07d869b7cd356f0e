#pragma once
// The splash picture shown for half a second at start.

#include <QWidget>

namespace quillet {

class Tfm_Boot : public QWidget {
    Q_OBJECT
public:
    explicit Tfm_Boot(const QString &picturePath, QWidget *parent = nullptr);
    // Shows the splash, keeps the event loop running for `ms`, then hides it.
    void showFor(int ms);
};

} // namespace quillet
