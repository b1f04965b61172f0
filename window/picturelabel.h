#pragma once

#include <QLabel>

namespace zorvik {

// A picture shown pixel for pixel from its top-left corner. On a scaled
// screen every pixel becomes a crisp block, as on the board; a plain label
// would smooth the tiny pictures into a blur.
class TPictureLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zorvik
