#pragma once
// A one-line label whose text never makes its window wider: a text longer than the room there is
// shows with "..." in its middle (the start and the end of a file name stay readable), and the
// whole text is the label's tool tip then. text() is the whole text.
#include <QLabel>

namespace songdeck {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as drawn in the label's width now.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* e) override;
};

}  // namespace songdeck
