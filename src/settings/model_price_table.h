#pragma once

#include <QString>

#include <optional>

namespace tarvexa {

// US dollars per one million tokens.
struct ModelPrice
{
    QString displayName;
    double input = 0;
    double cacheWrite = 0;
    double cacheRead = 0;
    double output = 0;
};

// The fixed prices the usage table estimates costs with, by model identifier.
class ModelPriceTable
{
public:
    static std::optional<ModelPrice> find(const QString &model);
    // The model's display name, else its identifier.
    static QString displayName(const QString &model);
};

} // namespace tarvexa
