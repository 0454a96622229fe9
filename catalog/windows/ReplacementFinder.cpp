/*
 * A non-modal dialog for finding replacement tyre sizes: the user types a size, or FindForSize
 * fills one from the catalogue, and sets two percentage tolerances. "Найти", or Enter in the size
 * field, runs btnFindReplacementsClick through TKalveroApplication::RunHandler. That handler
 * builds a ReplacementQuestion, either from the remembered catalogue id or from the parsed text,
 * and hands it to Show. Show passes the question to the model, which reads the first page, and
 * writes the result to the status label. m_sizeId and m_sizeText are the state shared between
 * FindForSize and the click handler. A double click or Enter on a row emits PatternChosen with
 * that row's maker id, pattern and discontinued flag.
 */
#include "ReplacementFinder.h"

#include "ReplacementModel.h"
#include "data/uPDB.h"
#include "widgets/KalveroApplication.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds a tolerance box for 0 to 20 percent in half-percent steps with one decimal shown;
// QDoubleSpinBox clamps the given value into that range, so a stored tolerance of 25 shows as 20.
QDoubleSpinBox* PercentBox(QWidget* parent, const char* name, const QString& accessibleName, double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    box->setRange(0, 20);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" %"));
    box->setValue(value);
    return box;
}

// Enter on a row opens it, as a double click does.
class TRowOpener final : public QObject {
public:
    // Parented to the grid, so it is destroyed with the grid; it watches the grid's own key
    // presses.
    TRowOpener(QTableView* grid, std::function<void(int)> open) : QObject(grid), m_open(std::move(open)) {
        grid->installEventFilter(this);
    }

protected:
    // Return and Enter are consumed only when a current index exists, so the table never sees them
    // and the dialog's default button "Найти" is not pressed; every other key goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const QModelIndex current = static_cast<QTableView*>(watched)->currentIndex();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
                m_open(current.row());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_open;
};

} // namespace

TfReplacements::TfReplacements(const ReplacementTolerances& tolerances, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fReplacements"));
    setWindowTitle(QStringLiteral("Подбор замены"));
    // Non-modal, so the main window stays usable while a pattern chosen here is shown there.
    setModal(false);
    resize(820, 480);

    auto* sizeLabel = new QLabel(QStringLiteral("Размер шины:"), this);
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("edReplacementSize"));
    m_size->setAccessibleName(QStringLiteral("Размер, к которому подобрать замену"));
    m_size->setPlaceholderText(QStringLiteral("460/85R38"));
    m_size->setMaxLength(40);
    sizeLabel->setBuddy(m_size);
    auto* diameterLabel = new QLabel(QStringLiteral("Наружный диаметр ±"), this);
    m_diameter =
        PercentBox(this, "edDiameterTolerance", QStringLiteral("Допуск наружного диаметра, процентов"),
                   tolerances.diameterPercent);
    diameterLabel->setBuddy(m_diameter);
    auto* widthLabel = new QLabel(QStringLiteral("Ширина профиля ±"), this);
    m_width = PercentBox(this, "edWidthTolerance", QStringLiteral("Допуск ширины профиля, процентов"),
                         tolerances.widthPercent);
    widthLabel->setBuddy(m_width);
    auto* find = new QPushButton(QStringLiteral("Найти"), this);
    find->setObjectName(QStringLiteral("btnFindReplacements"));
    find->setAccessibleName(QStringLiteral("Найти замену"));
    // As the default button, it is pressed by Enter anywhere in the dialog that does not take the
    // key itself.
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this,
            [this] { TKalveroApplication::RunHandler([this] { btnFindReplacementsClick(); }); });
    // Enter in the size field clicks the button, so it takes the same RunHandler path as a mouse
    // click.
    connect(m_size, &QLineEdit::returnPressed, find, &QPushButton::click);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblReplacementState"));
    m_state->setAccessibleName(QStringLiteral("Итог подбора"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grReplacements"));
    m_grid->setAccessibleName(QStringLiteral("Размеры на замену"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model = new TReplacementModel(this);
    m_grid->setModel(m_model);
    m_grid->setToolTip(QStringLiteral("Двойной щелчок или Enter открывает рисунок протектора"));
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { Open(index.row()); });
    // Double click and Enter both reach Open, which checks the row against the rows fetched so
    // far.
    new TRowOpener(m_grid, [this](int row) { Open(row); });

    auto* question = new QGridLayout;
    question->addWidget(sizeLabel, 0, 0);
    question->addWidget(m_size, 0, 1);
    question->addWidget(diameterLabel, 0, 2);
    question->addWidget(m_diameter, 0, 3);
    question->addWidget(widthLabel, 0, 4);
    question->addWidget(m_width, 0, 5);
    question->addWidget(find, 0, 6);
    // Only the size field's column stretches, so the tolerance boxes and the button keep their
    // widths.
    question->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(question);
    layout->addWidget(m_state);
    layout->addWidget(m_grid, 1);
}

const QVector<ReplacementRow>& TfReplacements::Found() const {
    return m_model->Rows();
}

int TfReplacements::FoundTotal() const {
    return m_model->Total();
}

// Read from the boxes at each search, so a changed tolerance applies to the next "Найти" without
// reopening the dialog.
ReplacementTolerances TfReplacements::Tolerances() const {
    return {m_diameter->value(), m_width->value()};
}

// Remembers the id and its text, so a later "Найти" with the text unchanged asks by id instead of
// parsing the text.
void TfReplacements::FindForSize(int sizeId, const QString& size) {
    m_sizeId = sizeId;
    m_sizeText = size;
    m_size->setText(size);
    Show(QuestionForSize(*pDB, sizeId, Tolerances()), size);
}

// Both texts are simplified before comparing, so " 460/85R38 " still matches the filled
// "460/85R38" and the catalogue id is reused. Any real edit drops the id to 0, and from then on
// the typed text is parsed until FindForSize is called again.
void TfReplacements::btnFindReplacementsClick() {
    const QString text = m_size->text().simplified();
    if (m_sizeId != 0 && text == m_sizeText.simplified()) {
        Show(QuestionForSize(*pDB, m_sizeId, Tolerances()), text);
        return;
    }
    m_sizeId = 0;
    // An unparsable text empties the table through Ask(nullopt), which leaves a total of 0, and
    // reports the text back instead of querying.
    if (!ParseTyreSize(text).valid) {
        m_model->Ask(std::nullopt);
        m_state->setText(QStringLiteral("«%1» — это не размер шины").arg(text));
        return;
    }
    Show(QuestionForTypedSize(*pDB, text, Tolerances()), text);
}

// The model is asked first so that Total() below belongs to the new question. A null question
// empties the table and reports that there is nothing to match by.
void TfReplacements::Show(const std::optional<ReplacementQuestion>& question, const QString& size) {
    m_model->Ask(question);
    if (!question) {
        m_state->setText(QStringLiteral("Для размера %1 в каталоге нет наружного диаметра и ширины профиля: "
                                        "подобрать замену не по чему")
                             .arg(size));
        return;
    }
    // Columns are sized to the first page only; rows fetched later keep these widths.
    m_grid->resizeColumnsToContents();
    // The count shown is the answer's total, not the number of rows fetched so far.
    m_state->setText(m_model->Total() == 0
                         ? QStringLiteral("Замены для %1 (диаметр %2 мм, ширина %3 мм) не найдено")
                               .arg(size)
                               .arg(question->overallDiameter)
                               .arg(question->sectionWidth)
                         : QStringLiteral("Для %1 (диаметр %2 мм, ширина %3 мм) найдено размеров: %4")
                               .arg(size)
                               .arg(question->overallDiameter)
                               .arg(question->sectionWidth)
                               .arg(m_model->Total()));
}

// A row outside the fetched rows is ignored.
void TfReplacements::Open(int row) {
    if (row < 0 || row >= Found().size())
        return;
    const ReplacementRow& r = Found()[row];
    emit PatternChosen(r.makerId, r.pattern, r.discontinued);
}
