/*
 * Applies a catalogue's profile to the main window's controls, which arrive bundled in a
 * TCatalogProfileControls. Apply sets the title, icon, pictures and accessible names from the
 * dealer's name, then each filter button's caption, tag, pictures and visibility, and then the
 * brand logo labels. Filter pictures are written into the shared imagesOff/imagesOn vectors
 * (indices 0–4 for makers, 5–9 for applications) before each button's icon is built from them.
 * Logo labels that an earlier Apply made for a catalogue's own brands are deleted and made again,
 * so Apply can run once per opened edition.
 */
#include "CatalogProfileView.h"

#include "common/Brands.h"
#include "common/CatalogProfile.h"
#include "common/Dealer.h"
#include "common/uGlobal.h"
#include "tyres/PatternDetails.h"
#include "widgets/FormArtwork.h"

#include <QLabel>
#include <QToolButton>
#include <utility>

// Both check states get the same pair, so a checked button looks like an unchecked one; only the
// Active mode (mouse over) swaps in the hot picture.
QIcon FilterButtonIcon(const QPixmap& normal, const QPixmap& hot) {
    QIcon icon;
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        icon.addPixmap(normal, QIcon::Normal, state);
        icon.addPixmap(hot, QIcon::Active, state);
    }
    return icon;
}

TCatalogProfileView::TCatalogProfileView(TCatalogProfileControls controls) : m_view(std::move(controls)) {}

void TCatalogProfileView::Apply(const CatalogProfile& profile) {
    const TCatalogProfileControls& v = m_view;
    const QString dealer = Dealer::Name();
    v.window->setWindowTitle(MainCaption());
    v.window->setWindowIcon(QIcon(FormArtwork::TitleLogo(64, dealer)));
    v.titlePicture->setPixmap(FormArtwork::TitlePicture(1000, 61, dealer));
    v.titlePicture->setAccessibleName(QStringLiteral("Каталог шин «%1»").arg(dealer));
    v.titleLogo->setPixmap(FormArtwork::TitleLogo(61, dealer));
    v.titleLogo->setAccessibleName(QStringLiteral("Логотип «%1»").arg(dealer));
    v.aboutLink->setAccessibleName(QStringLiteral("О компании «%1»").arg(dealer));
    v.titleBar->setAccessibleName(QStringLiteral("Каталог продукции «%1»").arg(dealer));
    v.banner->setText(Dealer::Banner());
    v.consultation->setText(Dealer::Consultation());

    QVector<QPixmap>& imagesOff = *v.imagesOff;
    QVector<QPixmap>& imagesOn = *v.imagesOn;
    const QVector<QPixmap> builtinOff = FormArtwork::FilterImages(60, false);
    const QVector<QPixmap> builtinOn = FormArtwork::FilterImages(60, true);
    // Picks a slot's pictures in this order: the catalogue's own picture, then the built-in image
    // at builtinIndex (negative means none), then a picture drawn from the caption text. imagesOff
    // and imagesOn are written by index, not appended, so each must already hold at least ten
    // entries.
    auto apply = [&](QToolButton* button, const FilterSlot& slot, int imageIndex, int builtinIndex, int tag) {
        button->setText(slot.caption);
        button->setProperty("Tag", tag);
        if (!slot.picture.isNull()) {
            imagesOff[imageIndex] = FormArtwork::FilterPicture(slot.picture, 60, false);
            imagesOn[imageIndex] = FormArtwork::FilterPicture(slot.picture, 60, true);
        } else if (builtinIndex >= 0) {
            imagesOff[imageIndex] = builtinOff.value(builtinIndex);
            imagesOn[imageIndex] = builtinOn.value(builtinIndex);
        } else {
            imagesOff[imageIndex] = FormArtwork::CaptionPicture(slot.caption, 60, false);
            imagesOn[imageIndex] = FormArtwork::CaptionPicture(slot.caption, 60, true);
        }
        button->setIcon(FilterButtonIcon(imagesOff[imageIndex], imagesOn[imageIndex]));
        // An unused slot hides both its button and, when toggleLabelOf finds one, the label under
        // it.
        button->setVisible(slot.used);
        if (QLabel* label = v.toggleLabelOf(button))
            label->setVisible(slot.used);
    };
    // Makers take image indices 0–4 and carry the profile's maker id as "Tag". Applications take
    // 5–9 with tag 0.
    for (int i = 0; i < 5; ++i) {
        const FilterSlot& maker = profile.makers[i];
        apply(v.makerButtons[i], maker, i, FormArtwork::BuiltinMakerImageIndex(maker.id), maker.id);
        const FilterSlot& application = profile.applications[i];
        apply(v.applicationButtons[i], application, 5 + i,
              FormArtwork::BuiltinApplicationImageIndex(application.id), 0);
    }

    // Labels that an earlier Apply created for a catalogue's own brands are deleted. Built-in
    // labels are kept and refreshed: a catalogue logo for a built-in code replaces the artwork,
    // and otherwise the built-in artwork and name come back. Every label is left hidden.
    QVector<QLabel*>& logos = *v.brandLogos;
    QVector<QLabel*> builtinLogos;
    for (QLabel* l : std::as_const(logos)) {
        if (l->property("catalogBrand").toBool()) {
            delete l;
            continue;
        }
        builtinLogos << l;
        const int code = l->property("brandCode").toInt();
        const QPixmap pm = profile.brands.contains(code) ? QPixmap::fromImage(profile.brands[code].logo)
                                                         : FormArtwork::BrandLogo(code);
        l->setPixmap(pm);
        l->resize(pm.size());
        l->setAccessibleName(profile.brands.contains(code) ? profile.brands[code].name
                                                           : FormArtwork::BrandName(code));
        l->hide();
    }
    logos = builtinLogos;
    // Codes that FindBrand knows already have a built-in label above. Each other code gets a new
    // hidden label on logoHolder, at the same (9, 26) spot the built-in logos use, and is flagged
    // catalogBrand so the next Apply removes it.
    for (auto it = profile.brands.cbegin(); it != profile.brands.cend(); ++it) {
        if (FindBrand(it.key()))
            continue;
        auto* l = new QLabel(v.logoHolder);
        l->setObjectName(CatalogBrandLogoName(it.key()));
        l->setProperty("brandCode", it.key());
        l->setProperty("catalogBrand", true);
        const QPixmap pm = QPixmap::fromImage(it.value().logo);
        l->setPixmap(pm);
        l->setGeometry(QRect(QPoint(9, 26), pm.size()));
        l->setAccessibleName(it.value().name);
        l->hide();
        logos << l;
    }
}
