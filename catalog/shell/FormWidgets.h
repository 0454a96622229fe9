#pragma once

#include <QComboBox>
#include <QTimer>

// A combo box that reports the closing of its drop-down list, whether or not another entry was chosen
// (QComboBox only reports a changed entry).
class CloseUpComboBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    // A click on an entry closes the list before the entry is taken; the report waits until it is.
    void hidePopup() override {
        QComboBox::hidePopup();
        QTimer::singleShot(0, this, [this] { emit CloseUp(); });
    }

signals:
    void CloseUp();
};
