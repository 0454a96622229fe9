/*
 * Supplies the dealer texts shown by the window, the start page and the printed sheets.
 * DealerTexts is filled either from the built-in set or from a catalogue's key-value map. In the
 * map case, a missing title, banner, instruction or fallback picture is derived from other fields.
 * DealerKeys and DealerKeySection describe the same keys for dealer.ini and split them between a
 * "dealer" and a "start" section. The Dealer accessors read each field through the current
 * catalogue profile on every call, so they follow whichever profile is current at that moment.
 */
#include "Dealer.h"

#include "CatalogProfile.h"

namespace {

// The dealer's name fills the single placeholder. Both Builtin and FromValues call this, so the
// instruction names the dealer it belongs to.
QString instructionFor(const QString& name) {
    return QStringLiteral("Подберите шины по марке производителя, области применения и параметрам "
                          "протектора.\nОтметьте нужный типоразмер шины галочкой. \nОтправьте Ваш заказ "
                          "и/или сообщение в «%1», нажав кнопку \"Заказ\"")
        .arg(name);
}

const DealerTexts& current() {
    return CurrentCatalogProfile().dealer;
}

} // namespace

DealerTexts DealerTexts::Builtin() {
    DealerTexts d;
    d.name = QStringLiteral("Кальверо");
    d.address = QStringLiteral("Россия, 394036, г. Воронеж, ул. Шинная, д. 17, офис 204");
    d.phones = QStringLiteral("тел.: (473) 200-41-70, 200-41-71");
    d.email = QStringLiteral("zakaz@kalvero.ru");
    d.web = QStringLiteral("www.kalvero.ru");
    d.consultation = QStringLiteral("Консультации по подбору шин: (473) 200-41-70, 200-41-71");
    d.edition = QStringLiteral("Каталог продукции 2011");
    d.title = QStringLiteral("Кальверо - Каталог продукции 2011");
    d.banner = QStringLiteral("\"КАЛЬВЕРО\" Каталог продукции 2011");
    // This is derived from the name assigned above, so the name must be set first.
    d.instruction = instructionFor(d.name);
    d.blurbs = {
        QStringLiteral("Компания «Кальверо» — официальный дилер Trelleborg: шины для сельхозтехники, "
                       "погрузчиков и прицепов со склада в Воронеже и под заказ."),
        QStringLiteral("Компания «Кальверо» — официальный дистрибьютор сельскохозяйственных и грузовых шин "
                       "Goodyear, Fulda, SAVA и Dunlop."),
        QStringLiteral("Компания «Кальверо» — авторизованный партнёр Michelin по шинам для тракторов, "
                       "комбайнов и крупногабаритной техники."),
        QStringLiteral("Компания «Кальверо» — официальный дилер Nokian Heavy Tyres: шины для лесных машин, "
                       "тракторов, спецтехники и прицепов. Подбор шин для работы в тяжёлых условиях."),
        QStringLiteral("Компания «Кальверо» — официальный представитель ОАО «Белшина»: шины для "
                       "сельхозтехники, грузовиков и карьерных самосвалов."),
    };
    d.links = {QStringLiteral("trelleborg.kalvero.ru"), QStringLiteral("goodyear.kalvero.ru"),
               QStringLiteral("michelin.kalvero.ru"), QStringLiteral("nokian.kalvero.ru"),
               QStringLiteral("belshina.kalvero.ru")};
    d.fallbackPicture = QStringLiteral("Goodyear/DT812_02.jpg");
    return d;
}

// Keys are matched exactly. An absent key yields an empty string, because QMap::value returns a
// default-constructed QString.
DealerTexts DealerTexts::FromValues(const QMap<QString, QString>& values) {
    DealerTexts d;
    auto v = [&](const char* key) { return values.value(QLatin1String(key)); };
    d.name = v("name");
    d.address = v("address");
    d.phones = v("phones");
    d.email = v("email");
    d.web = v("web");
    d.consultation = v("consultation");
    d.edition = v("edition");
    d.title = v("title");
    // For example, name "A" and edition "E" give the title "A - E". With no edition the title is
    // just "A", and with neither field it stays empty.
    if (d.title.isEmpty())
        d.title = d.edition.isEmpty() ? d.name : d.name + QStringLiteral(" - ") + d.edition;
    d.banner = v("banner");
    // The name is upper-cased and put in double quotes, and the edition follows after a blank. For
    // example, name "Ab" with edition "E" gives "AB" E, quotes included.
    if (d.banner.isEmpty())
        d.banner = QLatin1Char('"') + d.name.toUpper() + QLatin1Char('"') +
                   (d.edition.isEmpty() ? QString() : QLatin1Char(' ') + d.edition);
    d.instruction = v("instruction");
    if (d.instruction.isEmpty())
        d.instruction = instructionFor(d.name);
    // Keys count from 1 and cells from 0, so blurb1 and link1 fill cell 0 and blurb5 and link5
    // fill cell 4. A missing key leaves its cell empty.
    for (int i = 0; i < 5; ++i) {
        d.blurbs[i] = values.value(QStringLiteral("blurb%1").arg(i + 1));
        d.links[i] = values.value(QStringLiteral("link%1").arg(i + 1));
    }
    d.fallbackPicture = v("fallback_picture");
    if (d.fallbackPicture.isEmpty())
        d.fallbackPicture = Builtin().fallbackPicture;
    return d;
}

// Eleven single keys come first, then ten numbered ones, twenty-one in all.
QStringList DealerKeys() {
    QStringList keys{QStringLiteral("name"),       QStringLiteral("address"),
                     QStringLiteral("phones"),     QStringLiteral("email"),
                     QStringLiteral("web"),        QStringLiteral("consultation"),
                     QStringLiteral("edition"),    QStringLiteral("title"),
                     QStringLiteral("banner"),     QStringLiteral("fallback_picture"),
                     QStringLiteral("instruction")};
    // The numbered keys alternate (blurb1, link1, blurb2, and so on), so each cell's pair stays
    // together.
    for (int i = 1; i <= 5; ++i)
        keys << QStringLiteral("blurb%1").arg(i) << QStringLiteral("link%1").arg(i);
    return keys;
}

// The match is by prefix, so any key starting with blurb or link goes to "start", not only the ten
// listed. Every other key, known or not, goes to "dealer".
QString DealerKeySection(const QString& key) {
    return key == QLatin1String("instruction") || key.startsWith(QLatin1String("blurb")) ||
                   key.startsWith(QLatin1String("link"))
               ? QStringLiteral("start")
               : QStringLiteral("dealer");
}

namespace Dealer {
QString Name() {
    return current().name;
}
QString Address() {
    return current().address;
}
QString Phones() {
    return current().phones;
}
QString Email() {
    return current().email;
}
QString WebAddress() {
    return current().web;
}
QString Consultation() {
    return current().consultation;
}
QString Title() {
    return current().title;
}
QString Edition() {
    return current().edition;
}
QString Banner() {
    return current().banner;
}
QString Instruction() {
    return current().instruction;
}
QString Statement(int cell) {
    // An index outside 0 to 4 gives an empty string instead of reading past the five-element
    // array. Link below uses the same guard.
    return cell >= 0 && cell < 5 ? current().blurbs[cell] : QString();
}
QString Link(int cell) {
    return cell >= 0 && cell < 5 ? current().links[cell] : QString();
}
QString FallbackPicture() {
    return current().fallbackPicture;
}
} // namespace Dealer
