#pragma once

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include "tyres/TechnicalData.h"

class QPagedPaintDevice;

// ---- What goes on a sheet
// ----------------------------------------------------------------------------------

// A table as the customer saw it: the captions of the shown columns and the rows' texts under them. A tick
// column holds "1" for a ticked cell and "" for an empty one and is printed as a box.
struct SheetTable {
    QStringList header;
    QVector<bool> tickColumn; // one per header entry
    QVector<QStringList> rows;
};

struct SheetDescription {
    QImage icon; // the group's icon; null when the catalogue has none
    QString text;
};

// The dealer's contacts and the catalogue's edition, printed at the foot of every page.
struct SheetFooter {
    QStringList dealer; // name, address, telephones, e-mail, web address
    QString edition;
};

// A pattern's data sheet: everything the detail area showed for it.
struct PatternSheet {
    QString heading; // maker and pattern name
    QImage logo;     // the brand's logo; null for brands without one
    QImage picture;  // the tread picture at the resolution it was stored with
    bool discontinued = false;
    QString discontinuedNote;
    QVector<SheetDescription> descriptions;
    SheetTable sizes;
    // The technical data of the pattern's sizes (DimensionsSheetTable, LoadsSheetTable), each under its
    // heading after the sizes; no columns in catalogues without the data.
    SheetTable dimensions;
    SheetTable loads;
    SheetFooter footer;
};

// The order as the order form holds it.
struct OrderSheet {
    QString title; // the order's subject
    QDate date;
    QVector<QPair<QString, QString>> contacts; // caption, text (the message may have several lines)
    SheetTable rows;
    SheetFooter footer;
};

// The dealer lines and the edition of this catalogue.
SheetFooter CatalogSheetFooter();
// "Дата: 13.12.2026"
QString OrderDateLine(const QDate& date);

// The technical data of a pattern's sizes as the sheet prints them: a table of dimensions and rims (a row per
// size that has any), and a load table as data books print it (a row per size and speed, a column per
// pressure any of the sizes has, loads in kg). Sizes without the data are left out; a table without rows has
// no columns either.
struct SizeTechnicalData {
    QString size;
    TechnicalData data;
};
SheetTable DimensionsSheetTable(const QVector<SizeTechnicalData>& sizes);
SheetTable LoadsSheetTable(const QVector<SizeTechnicalData>& sizes, const QLocale& locale = QLocale());
// The compare window's rows as a table: a caption column, then one column per size (headed by maker,
// pattern and size); a row whose values differ has its caption marked with "≠ ".
SheetTable ComparisonSheetTable(const QStringList& sizeHeadings, const QVector<ComparisonRow>& rows);

// ---- Fitting a table to the page
// ---------------------------------------------------------------------------

// How a table's rows are spread over pages: one row height for all pages, and how many data rows each page
// takes (the caption row is repeated on every page and counts as a row).
struct TableFit {
    double rowHeight = 0;
    QVector<int> rowsPerPage;
};
// Rows get the preferred height while they fit into the first page's space; otherwise they shrink, down to
// the floor height, until they do. When even the floor does not fit, the rows go on over further pages at
// the floor height, each page holding as many as laterSpace allows. A table without rows still takes one
// page (its caption row).
TableFit FitTableRows(int rows, double firstSpace, double laterSpace, double preferredHeight,
                      double floorHeight);

// ---- Painting
// ---------------------------------------------------------------------------------------------

// Paint the sheet on the device's pages, starting on the current one; text stays text and pictures are
// drawn from their source images into their place, so a printer or PDF gets them at full resolution.
// The device must not be painted on by anybody else meanwhile. Returns the number of pages used; 0 when
// the device could not be opened for painting.
int PaintPatternSheet(QPagedPaintDevice& device, const PatternSheet& sheet);
int PaintOrderSheet(QPagedPaintDevice& device, const OrderSheet& sheet);
