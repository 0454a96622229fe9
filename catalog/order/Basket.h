#pragma once

#include <QString>

// True when a row of the order form's basket holds the size id (false while the order form does not exist).
bool IsSizeInBasket(const QString& sizeId);
