#pragma once

#include <QString>

// The dealer behind the catalogue: the about page shows these texts and the order mail goes to its address.
namespace Dealer {
QString Name();
QString Address();
QString Phones();
// The one address of the e-mail link and the order mail.
QString Email();
QString WebAddress();
// The statement of the dealer's standing with a brand group, in the order of the brand cells.
QString Statement(int cell);
} // namespace Dealer
