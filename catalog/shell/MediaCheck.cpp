#include "MediaCheck.h"

#include "StartSequence.h"
#include "common/Errors.h"
#include "uMain.h"

#include <QMessageBox>
#include <QTimer>

void MediaCheck(TfMain& form, const std::function<void(const QString&)>& tell) {
    if (form.MediaPresent)
        return;
    // Told once; refreshes that run while the program closes stop silently.
    if (form.MediaWarned)
        Abort();
    form.MediaWarned = true;
    if (tell) {
        tell(MediaMissingText());
    } else {
        QMessageBox box(QMessageBox::NoIcon, QString(), MediaMissingText(), QMessageBox::Ok, &form);
        box.exec();
    }
    // The refresh that called the check runs to its end first.
    QTimer::singleShot(0, &form, [&form] {
        form.close();
        EndProgram(); // also when the window was hidden, so closing it alone would not end the loop
    });
}
