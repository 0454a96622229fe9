#pragma once

#include <QComboBox>
#include <QTimer>
#include <utility>

// A combo box that reports the closing of its drop-down list, whether or not another entry was chosen
// (QComboBox only reports a changed entry).
class CloseUpComboBox final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        m_popupOpen = true;
        QComboBox::showPopup();
    }
    // QComboBox also runs this on every hide of its window (minimise, close): only a list that was really
    // open reports. A click on an entry closes the list before the entry is taken; the report waits until it
    // is.
    void hidePopup() override {
        const bool wasOpen = std::exchange(m_popupOpen, false);
        QComboBox::hidePopup();
        if (wasOpen)
            QTimer::singleShot(0, this, [this] { emit CloseUp(); });
    }
    bool PopupOpen() const { return m_popupOpen; }

protected:
    // An entry chosen with the arrow keys on the closed list counts as a choice from the list.
    void keyPressEvent(QKeyEvent* event) override {
        const int before = currentIndex();
        QComboBox::keyPressEvent(event);
        if (!m_popupOpen && currentIndex() != before)
            emit CloseUp();
    }

signals:
    void CloseUp();

private:
    bool m_popupOpen = false;
};
