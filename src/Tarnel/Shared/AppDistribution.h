#pragma once

// The edition of this build: the store edition or the directly distributed one. In the direct
// edition the software updater starts at launch; the store edition's settings offer a review link.

#include <QString>
#include <optional>

namespace AppDistribution {

enum class Edition
{
    AppStore,
    Direct,
};

// The build's edition, from its "QuilloryDistribution" information; computed once.
Edition current();

// "web" in any letter case is the direct edition; no value and any other text, the store edition.
Edition edition(const std::optional<QString>& distribution);

} // namespace AppDistribution
