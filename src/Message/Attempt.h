#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

#include "Message/ShowToastError.h"

// What an awaited request came to, for a page that reads it after testing its guard: the
// answer, or the text of its failure as the user reads it (ShowToastError::errorText).
template <typename T> struct Attempt {
    std::optional<T> answer;
    std::optional<QString> failure;
};

// Awaits `task` and keeps its failure as text instead of throwing it on, so the page tests its
// guard once after the await and then takes one of the two ways.
template <typename T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task)
{
    Attempt<T> outcome;
    try {
        T answer = co_await std::move(task);
        outcome.answer = std::move(answer);
    } catch (const std::exception &e) {
        outcome.failure = ShowToastError::errorText(e);
    }
    co_return outcome;
}
