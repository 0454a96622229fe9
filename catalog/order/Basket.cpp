#include "Basket.h"

// Interim until the order form lands: an empty basket.
bool IsSizeInBasket(const QString&) {
    return false;
}
