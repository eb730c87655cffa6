#include "base/environment.hpp"
#include "helper/model/model_server.hpp"
#include "helper/pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

using namespace keldora;

namespace {

/// Tesseract and the picture decoders print what they please. The answers keep the real output to
/// themselves, and everything else goes nowhere.
FileDescriptor take_output()
{
    FileDescriptor output{::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)};
    if (const auto nowhere = FileDescriptor::open("/dev/null", O_WRONLY)) {
        ::dup2(nowhere->get(), STDOUT_FILENO);
        ::dup2(nowhere->get(), STDERR_FILENO);
    }
    return output;
}

} // namespace

int main()
{
    const auto answers = take_output();
    const helper::ModelServer model{base::environment("KELDORA_MODEL_URL").value_or(""),
                                    base::environment("KELDORA_MODEL").value_or("")};
    helper::pipe::run(std::cin, answers, model);
}
