#pragma once

#include <QComboBox>

// A combo box that reports the closing of its drop-down list, whether or not another entry was chosen
// (QComboBox only reports a changed entry).
class CloseUpComboBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override {
        QComboBox::hidePopup();
        emit CloseUp();
    }

signals:
    void CloseUp();
};
