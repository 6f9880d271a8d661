#pragma once

// Test doubles for the program's seams: a sound player that records what was
// asked of it, and a prompter that answers modal questions from a script.
// Each installs itself while it lives; one of each at a time.

#include "platform/Dialogs.h"
#include "platform/Sound.h"

#include <QLatin1Char>
#include <QStringList>

#include <functional>

class RecordingSoundPlayer : public SoundPlayer
{
public:
    RecordingSoundPlayer() { Sound::setPlayer(this); }
    ~RecordingSoundPlayer() override { Sound::setPlayer(nullptr); }
    RecordingSoundPlayer(const RecordingSoundPlayer &) = delete;
    RecordingSoundPlayer &operator=(const RecordingSoundPlayer &) = delete;

    void play(const QString &fileName) override { played.append(fileName); }
    QStringList played;
};

class ScriptedPrompter : public Dialogs::Prompter
{
public:
    ScriptedPrompter() { Dialogs::setPrompter(this); }
    ~ScriptedPrompter() override { Dialogs::setPrompter(nullptr); }
    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    void message(QWidget *, const QString &text, const QString &title) override
    {
        messages.append(text);
        record(title, text);
    }
    bool askYesNo(QWidget *, const QString &text, const QString &title) override
    {
        questions.append(text);
        record(title, text);
        if (onAsk)
            onAsk();
        return answerYes;
    }
    int choose(QWidget *, const QString &text, const QString &title, const QStringList &buttons) override
    {
        questions.append(text);
        choices.append(buttons);
        record(title, text);
        if (onAsk)
            onAsk();
        return choices_.isEmpty() ? -1 : choices_.takeFirst();
    }
    QString inputText(QWidget *, const QString &prompt, const QString &title) override
    {
        prompts.append(prompt);
        record(title, prompt);
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    }
    QString openFileName(QWidget *, const QString &, const QString &startPath, const QString &filter) override
    {
        openStarts.append(startPath);
        filters.append(filter);
        return fileToOpen;
    }
    QString saveFileName(QWidget *, const QString &, const QString &startPath, const QString &filter) override
    {
        saveStarts.append(startPath);
        filters.append(filter);
        return fileToSave;
    }

    // The script: the answer to every question, the texts typed into input
    // boxes in turn (empty, as Cancel, once they run out) and the files
    // chosen (empty: the user cancels).
    bool answerYes = false;
    QStringList inputs;
    // The buttons chosen in questions with several, in turn (-1: the box is
    // closed, once they run out).
    QList<int> choices_;
    QString fileToOpen, fileToSave;
    // Runs while a question is open, before it is answered.
    std::function<void()> onAsk;

    // What was asked, by kind; titles of messages, questions and input boxes
    // in order, and the same as "title|text" in `shown`.
    QStringList messages, questions, prompts, titles, shown;
    // The buttons offered by each question with several.
    QList<QStringList> choices;
    QStringList openStarts, saveStarts, filters;

private:
    void record(const QString &title, const QString &text)
    {
        titles.append(title);
        shown.append(title + QLatin1Char('|') + text);
    }
};
