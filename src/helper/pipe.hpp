#pragma once

#include "base/files.hpp"
#include "helper/model/language_model.hpp"

#include <istream>

namespace keldora::helper::pipe {

/// Answers each request before it reads the next, until the input ends or nobody takes the answers.
/// A line that is no request gets no answer.
void run(std::istream& requests, const FileDescriptor& answers, const LanguageModel& model);

} // namespace keldora::helper::pipe
