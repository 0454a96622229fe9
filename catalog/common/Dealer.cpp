#include "Dealer.h"

namespace Dealer {
QString Name() {
    return QStringLiteral("Кальверо");
}
QString Address() {
    return QStringLiteral("Россия, 394036, г. Воронеж, ул. Шинная, д. 17, офис 204");
}
QString Phones() {
    return QStringLiteral("тел.: (473) 200-41-70, 200-41-71");
}
QString Email() {
    return QStringLiteral("zakaz@kalvero.ru");
}
QString WebAddress() {
    return QStringLiteral("www.kalvero.ru");
}
QString Statement(int cell) {
    switch (cell) {
    case 0:
        return QStringLiteral("Компания «Кальверо» — официальный дилер Trelleborg: шины для сельхозтехники, "
                              "погрузчиков и прицепов со склада в Воронеже и под заказ.");
    case 1:
        return QStringLiteral("Компания «Кальверо» — официальный дистрибьютор сельскохозяйственных и "
                              "грузовых шин Goodyear, Fulda, SAVA и Dunlop.");
    case 2:
        return QStringLiteral("Компания «Кальверо» — авторизованный партнёр Michelin по шинам для тракторов, "
                              "комбайнов и крупногабаритной техники.");
    case 3:
        return QStringLiteral("Компания «Кальверо» — официальный дилер Nokian Heavy Tyres: шины для лесных "
                              "машин, тракторов, спецтехники и прицепов. Подбор шин для работы в тяжёлых "
                              "условиях.");
    default:
        return QStringLiteral("Компания «Кальверо» — официальный представитель ОАО «Белшина»: шины для "
                              "сельхозтехники, грузовиков и карьерных самосвалов.");
    }
}
} // namespace Dealer
