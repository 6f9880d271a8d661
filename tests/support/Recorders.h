#pragma once

// Test doubles for the program's seams: a sound player that records what was
// asked of it, and a prompter that answers modal questions from a script.

#include "platform/Dialogs.h"
#include "platform/Sound.h"

#include <QStringList>

#include <deque>

class RecordingSoundPlayer : public SoundPlayer
{
public:
    RecordingSoundPlayer() { Sound::setPlayer(this); }
    ~RecordingSoundPlayer() override { Sound::setPlayer(nullptr); }
    void play(const QString &fileName) override { played.append(fileName); }
    QStringList played;
};

class ScriptedPrompter : public Dialogs::Prompter
{
public:
    ScriptedPrompter() { Dialogs::setPrompter(this); }
    ~ScriptedPrompter() override { Dialogs::setPrompter(nullptr); }

    void message(QWidget *, const QString &text, const QString &title) override
    {
        messages.append(text);
        titles.append(title);
    }
    bool askYesNo(QWidget *, const QString &text, const QString &title) override
    {
        questions.append(text);
        titles.append(title);
        return answerYes;
    }
    QString inputText(QWidget *, const QString &prompt, const QString &title) override
    {
        prompts.append(prompt);
        titles.append(title);
        if (inputs.empty())
            return QString();
        const QString answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
    QString openFileName(QWidget *, const QString &, const QString &startPath, const QString &) override
    {
        startPaths.append(startPath);
        return fileToOpen;
    }
    QString saveFileName(QWidget *, const QString &, const QString &startPath, const QString &) override
    {
        startPaths.append(startPath);
        return fileToSave;
    }

    QStringList messages, titles, questions, prompts, startPaths;
    bool answerYes = false;
    std::deque<QString> inputs;
    QString fileToOpen, fileToSave;
};
