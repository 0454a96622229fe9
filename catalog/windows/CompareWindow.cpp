/*
 * A modeless window that puts compared sizes side by side: one column per size and one row per
 * compared attribute, with the attribute's caption as the row heading. ShowSizes keeps the sizes
 * and the rows from CompareSizes, and printing rebuilds a sheet from the same headings and rows.
 * Rows that differ show in bold on amber. "Снять отметки" emits ClearRequested and then closes the
 * window.
 */
#include "CompareWindow.h"

#include "printing/SheetPrinting.h"
#include "sheets/PrintSheets.h"
#include "widgets/KalveroApplication.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A light amber under the differing rows: the program's orange, faded.
const QColor kDiffers(255, 232, 200);

} // namespace

TfCompare::TfCompare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fCompare"));
    setWindowTitle(QStringLiteral("Сравнение размеров"));
    // Modeless: the catalogue stays usable while the comparison is open.
    setModal(false);
    resize(760, 520);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grCompare"));
    m_grid->setAccessibleName(QStringLiteral("Сравнение размеров"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(true);
    // Columns share the view's width equally, and row heights follow their wrapped text.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_model = new QStandardItemModel(this);
    m_grid->setModel(m_model);

    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_print->setObjectName(QStringLiteral("btnComparePrint"));
    m_print->setAccessibleName(QStringLiteral("Печать сравнения"));
    auto* clear = new QPushButton(QStringLiteral("Снять отметки"), this);
    clear->setObjectName(QStringLiteral("btnCompareClear"));
    clear->setAccessibleName(QStringLiteral("Снять отметки «Сравнить»"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnCompareClose"));
    // Run through RunHandler, so a printing error ends in the program's error box.
    connect(m_print, &QPushButton::clicked, this,
            [this] { TKalveroApplication::RunHandler([this] { btnComparePrintClick(); }); });
    connect(clear, &QPushButton::clicked, this, [this] {
        // Emitted before closing, so receivers act while the window still exists.
        emit ClearRequested();
        QDialog::close();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

QStringList TfCompare::SizeHeadings() const {
    QStringList headings;
    for (const ComparedSize& size : m_sizes)
        headings << QStringLiteral("%1 %2\n%3").arg(size.maker, size.pattern, size.size);
    return headings;
}

void TfCompare::ShowSizes(const QVector<ComparedSize>& sizes) {
    m_sizes = sizes;
    m_rows = CompareSizes(sizes);
    // clear() also drops the old headers and row captions; the column count is set again right
    // after.
    m_model->clear();
    m_model->setColumnCount(int(sizes.size()));
    m_model->setHorizontalHeaderLabels(SizeHeadings());
    QFont bold = font();
    bold.setBold(true);
    for (const ComparisonRow& row : std::as_const(m_rows)) {
        QList<QStandardItem*> items;
        for (const QString& value : row.values) {
            auto* item = new QStandardItem(value);
            if (row.differs) {
                item->setData(bold, Qt::FontRole);
                item->setData(kDiffers, Qt::BackgroundRole);
                // Black text is set explicitly so that it reads on the amber whatever the
                // palette's text colour is.
                item->setData(QColor(Qt::black), Qt::ForegroundRole);
            }
            // Screen readers hear the caption with the value. A caption "Width" with an empty
            // value in a differing row reads "Width: нет данных, различается".
            item->setData(QStringLiteral("%1: %2%3")
                              .arg(row.caption, value.isEmpty() ? QStringLiteral("нет данных") : value,
                                   row.differs ? QStringLiteral(", различается") : QString()),
                          Qt::AccessibleTextRole);
            items << item;
        }
        m_model->appendRow(items);
        auto* caption = new QStandardItem(row.caption);
        if (row.differs)
            caption->setData(bold, Qt::FontRole);
        // rowCount() - 1 is the row that was just appended.
        m_model->setVerticalHeaderItem(m_model->rowCount() - 1, caption);
    }
}

void TfCompare::btnComparePrintClick() {
    OrderSheet sheet;
    sheet.title = windowTitle();
    sheet.date = QDate::currentDate();
    sheet.rows = ComparisonSheetTable(
        SizeHeadings().replaceInStrings(QStringLiteral("\n"), QStringLiteral(" ")), m_rows);
    sheet.footer = CatalogSheetFooter();
    SheetPrinting::PrintOrSave(
        m_print, sheet.title, [&sheet](QPagedPaintDevice& device) { return PaintOrderSheet(device, sheet); });
}
