#pragma once

#include <QString>
#include <QVector>

// The dealer's order address; the about window's e-mail link uses the same one.
QString DealerOrderAddress();
// "Заказ шин по каталогу Кальверо"
QString DefaultOrderSubject();

// Texts of the order form's contact fields.
struct OrderContact {
    QString name;    // eFIO
    QString email;   // eeMail
    QString phone;   // sEdit1
    QString message; // sMemo1 as MemoText gives it
};

// Captions of the four contact labels; the body quotes them.
struct OrderCaptions {
    QString name = QStringLiteral("Компания/ФИО"); // sLabel1
    QString email = QStringLiteral("eMail");       // sLabel2
    QString phone = QStringLiteral("Телефон");     // sLabel3
    QString message = QStringLiteral("Сообщение"); // sLabel4
};

// One basket row in stored order (the order of ticking).
struct OrderBasketRow {
    QString lineText; // grZakazViewColumn5
    QString quantity; // grZakazViewColumn6
};

struct OrderMail {
    QString OrderAddress;
    QString OrderSubject;
    QString OrderMailto; // the mailto: URL, percent-encoded (see ComposeOrderMail)
    QString OrderText;   // the plain-text order of the fallback view
    // The whole order did not fit in a safe address: OrderMailto carries ShortOrderBody and the order goes
    // over as OrderText (the fallback view with its copy button).
    bool Shortened = false;
};

// The longest mailto: address handed over whole. Internet Explorer's URL limit of 2,083 characters still
// bounds what Outlook, Windows' URL handling and several web-mail handlers take; others cut the address
// silently somewhere above it. 2,000 leaves room for what a handler adds itself.
inline constexpr int kSafeMailtoLength = 2000;

// The body handed over instead of an order that does not fit: it says that the full order follows as text.
QString ShortOrderBody();

// The memo's text as the body quotes it: every line followed by CR LF; "" for an empty memo.
// plainText is what QPlainTextEdit::toPlainText gives (lines separated by "\n").
QString MemoText(const QString& plainText);

// Sets every empty quantity to "0", as sending does before composing (the grid then shows the "0" too).
void FillEmptyQuantities(QVector<OrderBasketRow>& rows);

// The body the mail carries, decoded: the four caption lines ("caption: text" + LF), the heading
// "Заказ шин по каталогу Кальверо:" + LF, then per row CR, line text, TAB TAB, " кол-во= ", quantity, " шт.",
// LF. An empty quantity counts as "0".
QString OrderBody(const OrderContact& contact, const OrderCaptions& captions,
                  const QVector<OrderBasketRow>& rows);

// Composes the order. OrderMailto is "mailto:" + address + "?subject=" + subject + "&body=" + body with
// subject and body percent-encoded as UTF-8 (everything but letters, digits and "-._~"), so a mail program
// gets back exactly the texts composed, whatever the customer typed ("&", "#", "%", "+", "?", line breaks).
// OrderText stays plain text. An address longer than kSafeMailtoLength carries ShortOrderBody instead, and
// Shortened is set: the order is never cut.
OrderMail ComposeOrderMail(const OrderContact& contact, const OrderCaptions& captions,
                           const QVector<OrderBasketRow>& rows, const QString& address = DealerOrderAddress(),
                           const QString& subject = DefaultOrderSubject());
