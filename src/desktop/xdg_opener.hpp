#pragma once

#include "app/platform/opener.hpp"

namespace keldora::desktop {

/// Opens things with `xdg-open`. With `KELDORA_NO_BROWSER` set it only says what it would open.
class XdgOpener final : public app::Opener {
public:
    [[nodiscard]] bool open(const std::string& target, std::stop_token stop) override;
};

} // namespace keldora::desktop
