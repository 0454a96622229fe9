/*
 * Holds the one wait presenter in use. The fallback TGiveUpPresenter shows nothing and answers
 * every askRetry with false, so a wait with no presenter installed gives up at its first question.
 * Also builds the texts shown during a wait.
 */
#include "ServerWait.h"

namespace {
class TGiveUpPresenter final : public IServerWaitPresenter {
public:
    void waitStarted(const QString&) override {}
    void waitEnded() override {}
    bool askRetry(const QString&) override { return false; }
};
TGiveUpPresenter g_giveUp;
IServerWaitPresenter* g_presenter = &g_giveUp;
} // namespace

void InstallServerWaitPresenter(IServerWaitPresenter* presenter) {
    g_presenter = presenter ? presenter : &g_giveUp;
}

IServerWaitPresenter* ServerWaitPresenter() {
    return g_presenter;
}

QString ServerWaitNote() {
    return QStringLiteral("Ожидание ответа сервера базы данных…");
}

// The seconds go in through a second arg call, after the server name has filled %1.
QString ServerSilentText(const QString& server, int seconds) {
    return QStringLiteral("Сервер базы данных %1 не отвечает уже %2 с.\n"
                          "Повторить попытку или закрыть программу?")
        .arg(server)
        .arg(seconds);
}

QString ServerGoneText(const QString& server) {
    return QStringLiteral("Связь с сервером базы данных %1 потеряна, и сервер пока недоступен.\n"
                          "Повторить попытку или закрыть программу?")
        .arg(server);
}
