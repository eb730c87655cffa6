#pragma once

/// What a failed request is answered with: a domain and a code. None quotes a mail or a path.

namespace keldora::helper::errors {

inline constexpr const char* value_not_found = "KeldoraRequestErrorDomain 1";

inline constexpr const char* unreadable_file = "KeldoraPictureErrorDomain 1";
inline constexpr const char* not_a_picture = "KeldoraPictureErrorDomain 2";
inline constexpr const char* picture_too_large = "KeldoraPictureErrorDomain 3";
inline constexpr const char* no_language_installed = "KeldoraPictureErrorDomain 4";
inline constexpr const char* recognition_failed = "KeldoraPictureErrorDomain 5";

inline constexpr const char* model_silent = "KeldoraModelErrorDomain 1";
inline constexpr const char* model_refused = "KeldoraModelErrorDomain 2";
inline constexpr const char* answer_off_schema = "KeldoraModelErrorDomain 3";

inline constexpr const char* no_session_bus = "KeldoraWidgetErrorDomain 1";

} // namespace keldora::helper::errors
