#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Sending a sheet to paper or to a PDF file: the customer picks one from a small menu at the "Печать"
// button, then the system print dialog or a file dialog follows. The menu and both dialogs are modal, so
// each has a hook that answers in their place (tests; nothing else sets them).
namespace SheetPrinting {

enum class Output { None, Printer, Pdf };

// Paints the sheet on the device; returns the number of pages, 0 when the device could not be painted on.
using SheetPaint = std::function<int(QPagedPaintDevice&)>;

// Asks for the output below the anchor button and sends the sheet there. documentName names the print job
// and, with ".pdf", the file name offered. An output that cannot be written raises ECatalogError.
void PrintOrSave(QWidget* anchor, const QString& documentName, const SheetPaint& paint);

// Writes the sheet as an A4 PDF file; raises ECatalogError when the file cannot be written.
void SaveAsPdf(const QString& path, const QString& title, const SheetPaint& paint);

// The file name offered for a document: its name with characters that file systems refuse replaced.
QString PdfFileName(const QString& documentName);

void SetOutputChoiceHook(std::function<Output()> hook);
// Answers the file dialog: the chosen path, empty for "cancel".
void SetPdfFileHook(std::function<QString(const QString& suggested)> hook);
// Answers the print dialog for the printer it would show: true for "print".
void SetPrintDialogHook(std::function<bool(QPrinter&)> hook);

} // namespace SheetPrinting
