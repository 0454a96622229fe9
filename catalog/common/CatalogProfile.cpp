/*
 * Builds the built-in catalogue profile and answers questions about the profile in use. Builtin
 * joins the dealer texts with two five-slot filter bars, and each maker slot takes its placeholder
 * from the letter rule. PlaceholderFile and GroupOfCategory read those slots, and CategoryList
 * formats one slot's categories for the pattern query. One function-local static holds the current
 * profile: it is built from Builtin on first use and replaced whole by SetCurrentCatalogProfile.
 */
#include "CatalogProfile.h"

std::array<FilterSlot, 5> BuiltinMakerSlots() {
    // The maker ids do not ascend: Nokian (6) stands before Belshina (5).
    const struct {
        int id;
        const char* caption;
    } makers[5] = {{2, "Trelleborg"}, {3, "Goodyear"}, {4, "Michelin"}, {6, "Nokian"}, {5, "Belshina"}};
    std::array<FilterSlot, 5> bar;
    for (int i = 0; i < 5; ++i) {
        bar[i].id = makers[i].id;
        bar[i].caption = QLatin1String(makers[i].caption);
        // Maker 3, for example, gets "no_pic_G.jpg".
        bar[i].placeholder = BuiltinPlaceholderName(makers[i].id);
    }
    return bar;
}

std::array<FilterSlot, 5> BuiltinApplicationSlots() {
    std::array<FilterSlot, 5> bar;
    // Fields in declaration order: used, id, caption, picture, placeholder, categories.
    bar[0] = {true, 1, QStringLiteral("Сельхоз"), {}, {}, {1, 9, 13, 16, 2, 5, 20}};
    bar[1] = {true, 2, QStringLiteral("Пром"), {}, {}, {4, 10, 14, 17, 21}};
    bar[2] = {true, 3, QStringLiteral("Грузовые"), {}, {}, {11}};
    bar[3] = {true, 4, QStringLiteral("Лесные"), {}, {}, {3, 19}};
    bar[4] = {true, 5, QStringLiteral("КГШ"), {}, {}, {12, 15, 18}};
    return bar;
}

QChar BuiltinPlaceholderLetter(int makerId) {
    switch (makerId) {
    case 3:
        return QLatin1Char('G');
    case 4:
        return QLatin1Char('M');
    case 5:
        return QLatin1Char('B'); // Belshina
    case 6:
        return QLatin1Char('N'); // Nokian
    default:
        // Maker 2 and every id not listed above get T.
        return QLatin1Char('T');
    }
}

QString BuiltinPlaceholderName(int makerId) {
    return QStringLiteral("no_pic_") + BuiltinPlaceholderLetter(makerId) + QStringLiteral(".jpg");
}

CatalogProfile CatalogProfile::Builtin() {
    CatalogProfile p;
    p.dealer = DealerTexts::Builtin();
    p.makers = BuiltinMakerSlots();
    p.applications = BuiltinApplicationSlots();
    return p;
}

QString CatalogProfile::PlaceholderFile(int makerId) const {
    // The first used slot with this id and a placeholder wins; otherwise the built-in rule
    // applies, so an unlisted maker 7 gets "picture/no_pic_T.jpg".
    for (const FilterSlot& slot : makers)
        if (slot.used && slot.id == makerId && !slot.placeholder.isEmpty())
            return QStringLiteral("picture/") + slot.placeholder;
    return QStringLiteral("picture/") + BuiltinPlaceholderName(makerId);
}

QHash<int, int> CatalogProfile::GroupOfCategory() const {
    QHash<int, int> groups;
    for (const FilterSlot& slot : applications)
        if (slot.used)
            for (int category : slot.categories)
                groups.insert(category, slot.id);
    return groups;
}

QString CatalogProfile::CategoryList(int slot) const {
    QString list;
    // An out-of-range or unused slot gives an empty string, which adds nothing to the query.
    if (slot < 0 || slot >= 5 || !applications[slot].used)
        return list;
    for (int category : applications[slot].categories)
        list += QLatin1Char(',') + QString::number(category);
    return list;
}

namespace {
CatalogProfile& currentProfile() {
    // The setter assigns into this same object, so references already taken from
    // CurrentCatalogProfile see the new profile.
    static CatalogProfile profile = CatalogProfile::Builtin();
    return profile;
}
} // namespace

const CatalogProfile& CurrentCatalogProfile() {
    return currentProfile();
}

void SetCurrentCatalogProfile(const CatalogProfile& profile) {
    currentProfile() = profile;
}
