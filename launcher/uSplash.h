#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class ProcessWatch;

// The launcher's splash window: invisible at first, then shaped by the mask bitmap and faded in.
class TfSplash final : public QWidget {
    Q_OBJECT
public:
    // What the launch sequence reaches outside itself; tests replace these.
    struct Seams {
        std::function<void(int ms)> wait;                                   // pauses of the fade-in
        std::function<void(QWidget* owner, const QString& text)> showError; // the standard error box
        std::function<std::optional<qint64>()> startCatalog;                // process id of the catalogue
        QString maskDir;                                                    // folder of the mask bitmap
    };

    explicit TfSplash(QWidget* parent = nullptr);

    void LoadShape();
    void Timer1Timer();

    Seams seams;
    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;

    static const QString MaskFileName;

signals:
    // The catalogue this launcher started has ended or never started; sent after the fade-in.
    void catalogueGone();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void WatchCatalog(std::optional<qint64> pid);

    ProcessWatch* m_watch = nullptr;
    bool m_shown = false;
};

// Raised by LoadShape when the mask bitmap cannot be read; carries the message for the error box.
struct ShapeError {
    QString message;
};
