#pragma once

class QWidget;

// The window the order form opens over: the form is placed against it, and when the customer deletes the
// order the window unticks the sizes it shows (other patterns' sizes are ticked from the basket when shown).
// Handed to the form when it is made; the host outlives the form.
class IOrderHost {
public:
    virtual ~IOrderHost() = default;
    virtual QWidget* OrderHostWindow() = 0;
    virtual void BasketCleared() = 0;
};
