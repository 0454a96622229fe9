#pragma once

class QWidget;

// The window the order form opens over: the form is placed against it, and when the customer deletes the
// order the window unticks the sizes it shows (other patterns' sizes are ticked from the basket when shown).
class IOrderHost {
public:
    virtual ~IOrderHost() = default;
    virtual QWidget* OrderHostWindow() = 0;
    virtual void BasketCleared() = 0;
};

// The host of the running catalogue, null while there is none; a host registers itself while it lives.
IOrderHost* OrderHost();
void SetOrderHost(IOrderHost* host);
