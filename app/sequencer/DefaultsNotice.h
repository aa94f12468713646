#pragma once

#include "SequenceJson.h"

#include <QString>

// For the operator after a read that kept defaults: each value that matters
// to a run, by sequence, step and field, with the default it took
// ("序列“A”第 3 步：缺少 intensity，按 0 处理"); empty when there is none.
// The run flags are left out: a run resets them whatever the file says.
namespace DefaultsNotice {

QString text(const SequenceJson::Content& content);

} // namespace DefaultsNotice
