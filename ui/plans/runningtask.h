#pragma once
// Whether a monitor task is the one that runs as a tour now: the live
// view's tour list records the flag and the task's name in the context.
class XMLTask;

bool IsRunningTask(const XMLTask *task);
