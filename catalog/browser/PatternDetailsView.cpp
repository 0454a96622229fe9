/*
 * Fills the pattern detail area from the current record of the pattern source: brand logo, archive
 * note, sizes table, a size's technical data, heading, picture, grouped descriptions and the
 * maker's side picture, all read inside one TReadTogether. LoadPatternDetails drives the whole
 * fill; FillSizeRow builds each size row, and ShowPatternPicture and ShowSidePicture load the
 * pictures. Every picture file that fails is collected in m_fileProblems, and ReportFileProblems
 * throws them as one EPictureFileProblem only after everything is on screen. Comparison marks are
 * kept by size id in m_compared and drawn as italics, and PatternSheetNow reads the shown controls
 * back into a PatternSheet.
 */
#include "PatternDetailsView.h"

#include "PatternBrowser.h"
#include "TechnicalDataView.h"
#include "common/Dealer.h"
#include "common/Errors.h"
#include "common/uGlobal.h"
#include "data/DataSet.h"
#include "data/uPDB.h"
#include "order/Basket.h"
#include "printing/SheetSources.h"
#include "query/PatternExtrasQuery.h"
#include "query/PatternQuery.h"
#include "tyres/PatternDetails.h"
#include "tyres/ServiceMarks.h"
#include "tyres/TyreSize.h"
#include "widgets/FormStyles.h"
#include "widgets/GridColumns.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// A picture file beside the program; a file that is missing or does not decode is noted in the user's words
// and gives a null picture.
QPixmap LoadPictureFile(const QString& path, const QString& what, QStringList& problems) {
    // QPixmap::load returns false both for a missing file and for one it cannot decode; the pixmap
    // then stays null, and callers test isNull to show nothing.
    QPixmap pixmap;
    if (!pixmap.load(path))
        problems << QStringLiteral("%1: не удалось открыть файл \"%2\".")
                        .arg(what, QDir::toNativeSeparators(path));
    return pixmap;
}

// A size the size search found: bold on a highlight, and said in words to screen readers.
void MarkSearchMatch(const QList<QStandardItem*>& items, const QString& searched) {
    // One note serves every cell of the row, built from the simplified search text that
    // FillSizeRow passes in.
    const QString note = QStringLiteral("подходит к размеру %1").arg(searched);
    QFont bold;
    bold.setBold(true);
    for (QStandardItem* item : items) {
        item->setData(bold, Qt::FontRole);
        item->setData(QColor(kSearchMatchColor), Qt::BackgroundRole);
        item->setData(QColor(Qt::white), Qt::ForegroundRole);
        // This flag tells ShowComparedMark that the font and the accessible description belong to
        // the search mark, so they stay when a comparison mark is taken off.
        item->setData(true, kSearchMatchRole);
        item->setData(note, Qt::AccessibleDescriptionRole);
        // A cell that already says more than its text (the decoded parameters) keeps that before the note.
        const QString spoken = item->data(Qt::AccessibleTextRole).toString();
        // The tick cell is checkable and has no text, so it keeps its "Заказать …" name without
        // the note. A parameter cell with decoded text gets that text followed by the note. Any
        // other cell gets its own text followed by the note.
        if (!spoken.isEmpty() && !item->isCheckable())
            item->setData(spoken + QStringLiteral(", ") + note, Qt::AccessibleTextRole);
        else if (!item->text().isEmpty())
            item->setData(item->text() + QStringLiteral(", ") + note, Qt::AccessibleTextRole);
    }
}

// The flags leave out ItemIsEditable, so the grid cannot edit these cells, while they can still be
// selected.
QStandardItem* ReadOnlyItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The parameter cell keeps its text; the load and speed its mark stands for are its tool tip and follow the
// text for screen readers.
QStandardItem* ParameterItem(const QString& prop) {
    // When ParameterNote gives an empty text, the cell has only its trimmed text: no tool tip and
    // no accessible text of its own.
    QStandardItem* item = ReadOnlyItem(prop.trimmed());
    const QString note = ParameterNote(prop);
    if (!note.isEmpty()) {
        item->setToolTip(note);
        item->setData(ParameterAccessibleText(prop), Qt::AccessibleTextRole);
    }
    return item;
}

} // namespace

// The generator is seeded from the clock and used only by ChooseSidePicture, so the side picture
// can differ from run to run.
TPatternDetailsView::TPatternDetailsView(TPatternDetailsControls controls)
    : QObject(controls.window), m_view(std::move(controls)),
      m_random(quint32(QDateTime::currentMSecsSinceEpoch())) {
    // Without a technical panel m_technical stays null, and every later use of it checks for that.
    if (m_view.technical.panel)
        m_technical = new TTechnicalDataView(m_view.technical, this);
    // The hook is installed only when the grid's delegate is a TGridStyleDelegate; it passes each
    // measured cell height to cxGridTableView1GetCellHeight.
    if (auto* delegate = qobject_cast<TGridStyleDelegate*>(m_view.descriptionsGrid->itemDelegate()))
        delegate->SetCellHeightHook([this](const QModelIndex& index, int height) {
            cxGridTableView1GetCellHeight(index.column(), index.data().toString(), height);
        });
}

TPatternDetailsView::~TPatternDetailsView() = default;

void TPatternDetailsView::LoadPatternDetails() {
    const TPatternDetailsControls& f = m_view;
    const TDataSource* pattern = f.patternSource();
    // With no pattern or no data set, nothing is touched, so the previous pattern's details stay
    // on screen.
    if (!pattern || !pattern->hasDataSet())
        return;
    // The old sizes and the old problem notes go first, so ReportFileProblems reports only this
    // pattern's files.
    m_sizesSource.reset();
    m_fileProblems.clear();
    // Sizes, picture, descriptions and technical data: one transaction on a server.
    TReadTogether together(pDB);

    const QVariant narchive = pattern->fieldByName(QStringLiteral("narchive"));
    const QString archiveSql = ArchiveMatchSql(narchive);
    const QVariant protectorValue = pattern->fieldByName(QStringLiteral("cnm_protector"));
    // A null protector becomes an empty string for the texts, while PatternKey is still given the
    // raw value.
    const QString protector = protectorValue.isNull() ? QString() : protectorValue.toString();
    const QString key = PatternKey(protectorValue);
    const QString displayName = pattern->fieldByName(QStringLiteral("cnm_protector0")).toString();
    const QString maker = pattern->fieldByName(QStringLiteral("cnm_maker")).toString();
    const int makerId = pattern->fieldByName(QStringLiteral("nID_maker")).toInt();
    // Whether the pattern is discontinued is judged from its display name, not from narchive.
    const bool discontinued = IsDiscontinuedName(displayName);

    const CatalogProfile& profile = CurrentCatalogProfile();
    const QString logo = BrandLogoName(pattern->fieldByName(QStringLiteral("nid_brand")), profile.brands);
    // Only the label whose object name equals the brand's logo name shows; when no label matches,
    // every logo is hidden.
    for (QLabel* l : f.brandLogos())
        l->setVisible(l->objectName() == logo);

    f.archiveNote->setVisible(discontinued);

    const SqlStatement sizesSql = ShownPatternSizesSql(key, f.filter(), archiveSql);
    // On Firebird the sizes, the descriptions, the picture and the first size's technical data come in one
    // statement.
    const bool technicalWanted = m_technical && m_technical->Presence().any();
    // When ReadPatternExtras returns nothing, the sizes are read by a statement of their own,
    // wrapped by FirebirdSizesSql on a Firebird engine, and the pictures and descriptions are read
    // further down.
    std::optional<PatternExtras> extras = ReadPatternExtras(
        *pDB, key, archiveSql, sizesSql, PlaceholderFile(makerId, profile), technicalWanted);
    m_sizesSource =
        extras ? std::make_unique<TDataSource>(std::make_unique<TFetchedRowsModel>(std::move(extras->sizes)))
               : pDB->OpenDataSource(pDB->Engine == QLatin1String("firebird") ? FirebirdSizesSql(sizesSql)
                                                                              : sizesSql);
    f.sizes->removeRows(0, f.sizes->rowCount());
    // The focus goes back to the first size row, which is the row whose technical data is shown
    // next.
    m_focusedSizeRow = 0;
    if (m_sizesSource && m_sizesSource->hasDataSet()) {
        const TFetchedRowsModel* sizes = m_sizesSource->model();
        for (int row = 0; row < sizes->rowCount(); ++row)
            FillSizeRow(*m_sizesSource, row, maker, protector, discontinued);
    }
    // The columns shown may have changed with the pattern.
    ShowHeaderCaptionsWhole(f.sizesGrid);
    // Row 0's technical data comes from the extras when they read it; otherwise it is passed as
    // null and the technical view gets no data already read.
    ShowTechnicalDataOfRow(0, extras && extras->technicalRead ? &extras->technical : nullptr);

    // A heading wider than its strip ends in "…" rather than losing both ends; the full one stays readable
    // to screen readers.
    const QString heading = PatternHeading(maker, protector);
    // The text is shortened to the label's width less a small margin; the accessible name below
    // keeps the whole heading, and PatternSheetNow prints from it.
    f.heading->setText(f.heading->fontMetrics().elidedText(heading, Qt::ElideRight, f.heading->width() - 4));
    f.heading->setAccessibleName(heading);

    // The extras' picture is used when they carry one; otherwise ShowPatternPicture resolves the
    // picture from the database.
    ShowPatternPicture(key, makerId, extras && extras->picture ? &*extras->picture : nullptr);

    f.descriptions->removeRows(0, f.descriptions->rowCount());
    QVector<DescriptionRow> rows;
    // Each description row holds a category id and its text, whether it comes from the extras or
    // from DescriptionsSql.
    if (extras) {
        rows = extras->descriptions;
    } else if (auto descriptions = pDB->OpenQuery(DescriptionsSql(key, archiveSql))) {
        for (descriptions->first(); !descriptions->eof(); descriptions->next())
            rows.append({descriptions->fieldByName(QStringLiteral("nid_category")).toInt(),
                         descriptions->fieldByName(QStringLiteral("cDescr")).toString()});
    }
    // A pattern without descriptions hides the grid, and PatternSheetNow then leaves descriptions
    // out of the sheet.
    f.descriptionsGrid->setVisible(!rows.isEmpty());
    for (const DescriptionGroupRow& group : GroupDescriptions(rows, profile.GroupOfCategory())) {
        auto* icon = ReadOnlyItem(QString());
        // The icon is a PNG named after the group key in the program's buttons folder; a missing
        // icon leaves the cell without a picture.
        const QString iconFile = ProgramDir + QStringLiteral("buttons/") + group.key + QStringLiteral(".png");
        // One note per missing icon, however many rows would show it.
        QStringList iconProblems;
        const QPixmap iconPicture = LoadPictureFile(iconFile, QStringLiteral("Значок группы"), iconProblems);
        if (!iconPicture.isNull())
            icon->setData(iconPicture, Qt::DecorationRole);
        for (const QString& p : std::as_const(iconProblems))
            if (!m_fileProblems.contains(p))
                m_fileProblems << p;
        // The texts of one group are separated by an empty line.
        QString text = group.text;
        // Windows line ends become plain newlines, so the blank line between texts is counted once
        // when rows are sized.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        auto* description = ReadOnlyItem(text);
        description->setData(int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
        f.descriptions->appendRow({icon, description});
    }
    // Rows grow to fit their multi-line texts; this runs after every row has been appended.
    f.descriptionsGrid->resizeRowsToContents();

    f.sizesArea->show();
    // The window is painted at once, before the side picture is read and before the throw that may
    // follow.
    f.window->repaint();
    ShowSidePicture();
    // This comes last on purpose: a failed file throws only after the details are complete, so the
    // pattern still opens and its sizes can be ordered.
    ReportFileProblems();
}

PatternSheet TPatternDetailsView::PatternSheetNow() const {
    const TPatternDetailsControls& f = m_view;
    PatternSheet sheet;
    // The heading label may show a shortened heading; its accessible name keeps it whole.
    sheet.heading = f.heading->accessibleName();
    if (sheet.heading.isEmpty())
        sheet.heading = f.heading->text();
    // The first visible logo is used; if none is visible, the sheet's logo stays a null image.
    for (const QLabel* logo : f.brandLogos())
        if (!logo->isHidden()) {
            sheet.logo = logo->pixmap().toImage();
            break;
        }
    // The picture control holds the picture as decoded, not as scaled for the screen.
    sheet.picture = f.picture->pixmap().toImage();
    // The discontinued flag follows the archive note's visibility, and its text comes from the
    // first label inside the note.
    sheet.discontinued = !f.archiveNote->isHidden();
    if (const QLabel* note = f.archiveNote->findChild<QLabel*>())
        sheet.discontinuedNote = note->text().simplified();
    if (!f.descriptionsGrid->isHidden())
        for (int r = 0; r < f.descriptions->rowCount(); ++r)
            sheet.descriptions.append(
                {f.descriptions->index(r, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
                 f.descriptions->index(r, 1).data().toString()});
    // The tick column is left out of the sheet's sizes table.
    sheet.sizes = ShownTable(*f.sizesGrid, *f.sizes, {SizesColumn::Tick});
    // Technical data is read again from the database for every size row, one query per row, and
    // only when the technical panel has something to show.
    if (m_technical && m_technical->Presence().any()) {
        QVector<SizeTechnicalData> sizes;
        for (int row = 0; row < f.sizes->rowCount(); ++row)
            sizes.append({f.sizes->item(row, SizesColumn::Designation)->text(),
                          ReadTechnicalData(*pDB, SizeIdOfRow(row))});
        sheet.dimensions = DimensionsSheetTable(sizes);
        sheet.loads = LoadsSheetTable(sizes);
    }
    sheet.footer = CatalogSheetFooter();
    return sheet;
}

void TPatternDetailsView::ReportFileProblems() {
    if (m_fileProblems.isEmpty())
        return;
    // Each problem goes on its own line of the message, and the list is cleared before the throw
    // so a later call does not report the same problem again.
    const QString message = m_fileProblems.join(QLatin1Char('\n'));
    m_fileProblems.clear();
    throw EPictureFileProblem(message);
}

void TPatternDetailsView::FillSizeRow(const TDataSource& sizes, int row, const QString& maker,
                                      const QString& protector, bool discontinued) {
    const TPatternDetailsControls& f = m_view;
    auto field = [&](const char* name) { return sizes.fieldByName(row, QLatin1String(name)); };
    const QString prop = field("prop").toString();
    const QString sizeId = field("nid_size").toString();
    const QString orderText = SizeOrderText(maker, protector, field("cnm_size").toString(), prop);

    // Set while filling, so a result without rows leaves the columns as the previous pattern had them.
    f.sizeColumns[0]->setVisible(!discontinued);
    f.sizeColumns[2]->setVisible(!discontinued);
    f.sizeColumns[3]->setVisible(!discontinued);
    f.sizeColumns[1]->setVisible(discontinued);

    const QVariant width = field("cNM_ProtWidth");
    auto* tick = new QStandardItem;
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The box starts ticked when the basket already holds this size id; ItemIsUserCheckable lets
    // the user tick it in the grid.
    tick->setCheckState(IsSizeInBasket(m_view.basket, sizeId) ? Qt::Checked : Qt::Unchecked);
    // A screen reader names the box after its size.
    tick->setData(QStringLiteral("Заказать ") + field("cnm_size").toString(), Qt::AccessibleTextRole);
    // These cells are listed in column order. SizeIdOfRow, ShowTechnicalDataOfRow and
    // ShowComparedMark read cells back through SizesColumn, so this order must agree with those
    // constants.
    QList<QStandardItem*> items{
        ReadOnlyItem(DiameterDisplay(field("ndisksize"))),
        ReadOnlyItem(width.isNull() ? QString() : width.toString()),
        ReadOnlyItem(field("cnm_size").toString()),
        ReadOnlyItem(field("cnm_size_old").toString()),
        ParameterItem(prop),
        tick,
        ReadOnlyItem(sizeId),
        ReadOnlyItem(orderText),
    };
    items[0]->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
    const SizeSearch& search = f.filter().search;
    // A matching row has every cell marked, the tick cell included.
    if (SizeMatchesSearch(search, field("nprotwidth"), field("ndisksize"), field("cnm_size").toString()))
        MarkSearchMatch(items, search.text.simplified());
    f.sizes->appendRow(items);
    // m_compared holds size ids, so a size marked before a reload is drawn in italics again once
    // its row is rebuilt.
    if (IsCompared(sizeId.toInt()))
        ShowComparedMark(f.sizes->rowCount() - 1);
}

void TPatternDetailsView::SetFocusedSizeRow(int row) {
    // The row is stored first; ShowTechnicalDataOfRow skips reading when the same nonzero size is
    // already shown.
    m_focusedSizeRow = row;
    ShowTechnicalDataOfRow(row);
}

int TPatternDetailsView::SizeIdOfRow(int row) const {
    // A row out of range gives 0, which callers take as "no size".
    if (row < 0 || row >= m_view.sizes->rowCount())
        return 0;
    return m_view.sizes->item(row, SizesColumn::SizeId)->text().toInt();
}

void TPatternDetailsView::ShowTechnicalDataOfRow(int row, const TechnicalData* known) {
    if (!m_technical)
        return;
    const int sizeId = SizeIdOfRow(row);
    // Size id 0 never skips the call. Example: with an empty sizes table, row 0 gives id 0, and
    // ShowSize is called with 0 and empty texts.
    if (sizeId == m_technical->ShownSizeId() && sizeId != 0)
        return;
    m_technical->ShowSize(
        sizeId, sizeId ? m_view.sizes->item(row, SizesColumn::Designation)->text() : QString(),
        sizeId ? m_view.sizes->item(row, SizesColumn::Parameters)->text() : QString(), known);
}

void TPatternDetailsView::ToggleCompared(int row) {
    const int sizeId = SizeIdOfRow(row);
    // A row without a size id changes nothing and emits nothing.
    if (sizeId == 0)
        return;
    if (m_compared.contains(sizeId)) {
        m_compared.removeAll(sizeId);
    } else {
        // Adding a size beyond kMostCompared throws before m_compared changes, so the marks stay
        // as they were.
        if (m_compared.size() >= kMostCompared)
            throw ECatalogError(QStringLiteral("Сравнить можно не больше трёх размеров. Снимите отметку "
                                               "«Сравнить» с одного из отмеченных."));
        m_compared << sizeId;
    }
    ShowComparedMark(row);
    emit ComparedChanged();
}

void TPatternDetailsView::ClearCompared() {
    m_compared.clear();
    for (int row = 0; row < m_view.sizes->rowCount(); ++row)
        ShowComparedMark(row);
    emit ComparedChanged();
}

// The size's cells (current and old designation, whichever shows) in italics while it is marked.
void TPatternDetailsView::ShowComparedMark(int row) {
    const bool compared = IsCompared(SizeIdOfRow(row));
    // The current and the old designation cells are both restyled, whichever of them the grid
    // shows.
    for (int column : {SizesColumn::Designation, SizesColumn::Size}) {
        QStandardItem* size = m_view.sizes->item(row, column);
        // The cell's font is kept, so a search match stays bold while the italic is set or
        // cleared.
        QFont font = size->data(Qt::FontRole).value<QFont>();
        font.setItalic(compared);
        const bool styled = compared || size->data(kSearchMatchRole).toBool();
        // The font role is cleared only when the cell is neither compared nor a search match.
        // Example: a compared match keeps a bold italic font, and an uncompared match keeps bold
        // only.
        size->setData(styled ? QVariant(font) : QVariant(), Qt::FontRole);
        size->setToolTip(compared ? QStringLiteral("Отмечен для сравнения") : QString());
        // A search match keeps its "подходит к размеру" description; only other cells carry the
        // comparison description.
        if (!size->data(kSearchMatchRole).toBool())
            size->setData(compared ? QVariant(QStringLiteral("отмечен для сравнения")) : QVariant(),
                          Qt::AccessibleDescriptionRole);
    }
}

void TPatternDetailsView::ShowPatternPicture(const QString& patternKey, int makerId,
                                             const PatternPicture* known) {
    // The placeholder path is worked out in advance, because a stored picture that fails to decode
    // falls back to it.
    const QString placeholderFile = PlaceholderFile(makerId, CurrentCatalogProfile());
    const PatternPicture picture = known ? *known : ResolvePatternPicture(*pDB, patternKey, placeholderFile);
    const QString placeholder = ProgramDir + placeholderFile;
    switch (picture.kind) {
    case PatternPicture::Kind::Placeholder:
        m_view.picture->setPixmap(LoadPictureFile(ProgramDir + picture.placeholderFile,
                                                  QStringLiteral("Рисунок-заменитель"), m_fileProblems));
        break;
    case PatternPicture::Kind::Stored:
        try {
            m_view.picture->setPixmap(
                QPixmap::fromImage(DecodePatternPicture(picture.bytes, picture.format, picture.name)));
        } catch (const ECatalogError&) {
            // A damaged or mislabelled picture: the maker's placeholder, never the previous pattern's
            // picture.
            m_fileProblems << QStringLiteral("Рисунок протектора \"%1\" повреждён или записан не в своём "
                                             "формате; показан рисунок-заменитель.")
                                  .arg(picture.name);
            m_view.picture->setPixmap(
                LoadPictureFile(placeholder, QStringLiteral("Рисунок-заменитель"), m_fileProblems));
        }
        break;
    // KeepPrevious leaves the picture control as it is and adds no problem note.
    case PatternPicture::Kind::KeepPrevious:
        break;
    }
}

void TPatternDetailsView::ShowSidePicture() {
    const TDataSource* pattern = m_view.patternSource();
    // Without a pattern source the maker is empty, and ChooseSidePicture decides what that gives.
    const QString maker = pattern ? pattern->fieldByName(QStringLiteral("cnm_maker")).toString() : QString();
    // A file that cannot be read leaves the side picture empty rather than the previous maker's.
    m_sidePicture = LoadPictureFile(ChooseSidePicture(ProgramDir, maker, &m_random,
                                                      QStringLiteral("picture/") + Dealer::FallbackPicture()),
                                    QStringLiteral("Рисунок производителя"), m_fileProblems);
    if (m_sidePicture.isNull())
        m_view.sidePicture->clear();
    else
        m_view.sidePicture->setPixmap(m_sidePicture);
    // The picture is placed whether or not it loaded; FitMakerPicture returns early when the
    // rectangle it gets is invalid.
    FitMakerPicture();
}

void TPatternDetailsView::FitMakerPicture() {
    // The placement comes from the picture's size and the side panel's size; an invalid result
    // leaves the label's geometry unchanged.
    const QRect place = ::FitMakerPicture(m_sidePicture.size(), m_view.sidePanel->size());
    if (!place.isValid())
        return;
    m_view.sidePicture->setGeometry(place);
}

void TPatternDetailsView::cxGridTableView1GetCellHeight(int column, const QString& text, int height) {
    // The overflow is reset on every call, so it holds only what the last measured cell reported.
    m_descrOverflowHeight = 0;
    if (column != 1)
        return;
    // Only a description cell taller than the whole grid is recorded. Example: a height of 500 in
    // a grid 300 pixels tall stores 500 and that cell's text.
    if (height > m_view.descriptionsGrid->height()) {
        m_descrOverflowHeight = height;
        m_descrOverflowText = text;
    }
}
