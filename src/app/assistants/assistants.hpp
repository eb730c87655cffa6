#pragma once

#include "assistants/server.hpp"

namespace keldora::app {

class App;

/// Lets assistants in while the setting says so, and gives the pages the commands that set them up.
class Assistants {
public:
    explicit Assistants(App& app);

private:
    assistants::Server server_;
};

} // namespace keldora::app
