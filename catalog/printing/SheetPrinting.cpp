/*
 * Sends a sheet to a printer or to a PDF file. PrintOrSave asks for the output through a popup
 * menu. It then either runs the print dialog and paints on a QPrinter, or asks for a file name and
 * paints on a QPdfWriter. Both use the A4 layout from SheetPageLayout. Each modal step first
 * checks its file-scope hook and, when one is set, uses the hook's answer instead of showing
 * anything. A paint callback that returns 0 pages becomes an ECatalogError naming the printer or
 * the file.
 */
#include "SheetPrinting.h"

#include "common/Errors.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QWidget>

namespace SheetPrinting {

namespace {

// The hooks are empty by default. A non-empty hook replaces its modal step on every later call
// until an empty function is set again.
std::function<Output()> g_choiceHook;
std::function<QString(const QString&)> g_pdfFileHook;
std::function<bool(QPrinter&)> g_printDialogHook;

// A4 upright with the sheets' margins, on paper and in a PDF alike.
QPageLayout SheetPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                       QPageLayout::Millimeter);
}

Output ChooseOutput(QWidget* anchor) {
    if (g_choiceHook)
        return g_choiceHook();
    QMenu menu(anchor);
    QAction* print = menu.addAction(QStringLiteral("Напечатать…"));
    QAction* pdf = menu.addAction(QStringLiteral("Сохранить в PDF…"));
    // The menu opens at the anchor's lower-left corner, or at the mouse pointer when there is no
    // anchor. Closing it without a choice yields null, which maps to Output::None.
    const QAction* chosen =
        menu.exec(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
    if (chosen == print)
        return Output::Printer;
    if (chosen == pdf)
        return Output::Pdf;
    return Output::None;
}

QString AskPdfFile(QWidget* parent, const QString& suggested) {
    if (g_pdfFileHook)
        return g_pdfFileHook(suggested);
    // Falls back to the home folder when no documents folder is known, then offers the suggested
    // name inside that folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить в PDF"),
                                        QDir(folder).filePath(suggested),
                                        QStringLiteral("Документ PDF (*.pdf)"));
}

void Print(QWidget* anchor, const QString& documentName, const SheetPaint& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    // The layout is set before the dialog opens, so the dialog starts from the sheet's A4 layout
    // and margins.
    printer.setPageLayout(SheetPageLayout());
    bool accepted = false;
    if (g_printDialogHook) {
        accepted = g_printDialogHook(printer);
    } else {
        QPrintDialog dialog(&printer, anchor ? anchor->window() : nullptr);
        dialog.setWindowTitle(QStringLiteral("Печать"));
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    // A cancelled dialog has already returned by this point, so 0 pages here means painting could
    // not start on the chosen printer.
    if (paint(printer) == 0)
        throw ECatalogError(
            QStringLiteral("Не удалось начать печать на принтере \"%1\".").arg(printer.printerName()));
}

} // namespace

QString PdfFileName(const QString& documentName) {
    QString name = documentName.simplified();
    // These are the characters Windows refuses in file names. Control characters below 32 are
    // replaced as well. Example: "Лист: A/B" becomes "Лист_ A_B.pdf".
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (kRefused.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    // A name that is empty after simplification falls back to a fixed name, so the offered file is
    // never just ".pdf".
    if (name.isEmpty())
        name = QStringLiteral("Кальверо");
    return name + QStringLiteral(".pdf");
}

void SaveAsPdf(const QString& path, const QString& title, const SheetPaint& paint) {
    int pages = 0;
    {
        QPdfWriter writer(path);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("KalveroCatalog"));
        writer.setResolution(600);
        writer.setPageLayout(SheetPageLayout());
        pages = paint(writer);
    }
    if (pages == 0)
        throw ECatalogError(
            QStringLiteral("Не удалось записать файл \"%1\".").arg(QDir::toNativeSeparators(path)));
}

void PrintOrSave(QWidget* anchor, const QString& documentName, const SheetPaint& paint) {
    switch (ChooseOutput(anchor)) {
    case Output::None:
        return;
    case Output::Printer:
        Print(anchor, documentName, paint);
        return;
    case Output::Pdf: {
        QString path = AskPdfFile(anchor ? anchor->window() : nullptr, PdfFileName(documentName));
        if (path.isEmpty())
            return;
        // A name typed without the extension gets ".pdf" added. "X.PDF" is kept as it is.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        SaveAsPdf(path, documentName, paint);
        return;
    }
    }
}

void SetOutputChoiceHook(std::function<Output()> hook) {
    g_choiceHook = std::move(hook);
}
void SetPdfFileHook(std::function<QString(const QString&)> hook) {
    g_pdfFileHook = std::move(hook);
}
void SetPrintDialogHook(std::function<bool(QPrinter&)> hook) {
    g_printDialogHook = std::move(hook);
}

} // namespace SheetPrinting
