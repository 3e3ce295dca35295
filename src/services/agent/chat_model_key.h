#pragma once

// Where the chat model's API key comes from: the `chat_model_api_key` setting when given
// (TARVEXA_CHAT_MODEL_API_KEY or a settings file), else the system keychain entry
// "chat_model_api_key" of service "com.tarvexa.desktop". Empty when neither has one. The key is
// never logged.

#include <QString>
#include <QCoro/QCoroTask>

namespace tarvexa {
struct AppConfig;
}

namespace tarvexa::agent {

inline constexpr auto kKeychainService = "com.tarvexa.desktop";
inline constexpr auto kChatModelKeyEntry = "chat_model_api_key";

QCoro::Task<QString> chatModelApiKey(const AppConfig &config);

// How a user sets the key, for messages that say it is missing.
QString chatModelKeyHint();

} // namespace tarvexa::agent
