#pragma once

#include <QValidator>

namespace zorvik {

// Lets into a name field only text that the records file can keep: every
// character must survive the trip through Shift-JIS, and control characters
// and line breaks stay out. Anything else, typed or pasted, is refused as a
// whole, so a name always comes back from the file as it was entered.
class TSjisNameValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace zorvik
