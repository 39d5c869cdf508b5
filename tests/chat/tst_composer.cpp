#include "TuningScope.h"
#include "ConversationFixture.h"

#include "Platform/WavWriter.h"

// The lower half of the conversation page: sending texts and files, picking, voice notes, the
// progress area and closing the page in the middle of each.
class ComposerTest : public ConversationFixture
{
    Q_OBJECT

private:
    // The pattern covers both the text send route and the attachment upload route.
    void openReady()
    {
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages(/attachment)?")),
                        [](const FakeRequest &) { return FakeResponse::json(Json::object()); });
        conversation->set(messageRange(1, 3));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 3);
        QTRY_VERIFY(!page->state().loadInFlight());
    }
    // The picker hands this file over on the next attach click. Waiting for preparing to end means
    // the file is either pending or refused with a toast when this returns.
    void pick(const QString &name, const QByteArray &bytes)
    {
        picker->setNextFile(writeFile(name, bytes));
        button("attachButton")->click();
        QTRY_VERIFY(!page->state().preparing());
    }
    // Leaves out the read-mark posts the page sends for itself, so the counts see only sends.
    QList<FakeRequest> posts() const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &r : server->requests()) {
            if (r.method == QLatin1String("POST") && !r.path.endsWith(QLatin1String("/read")))
                found.append(r);
        }
        return found;
    }
    // Waits for both flags: recording alone can be true while the recorder is still starting.
    void record()
    {
        button("recordButton")->click();
        QTRY_VERIFY(page->state().recording());
        QTRY_VERIFY(!page->state().recorderBusy());
    }

private Q_SLOTS:
    void init() { startFixture(); }
    void cleanup() { stopFixture(); }

    // The box keeps the spaces as typed, but the body sent is trimmed. The box is emptied after
    // the send.
    void sendsTypedPersian()
    {
        openReady();
        type(QStringLiteral("  سلام به همه  "));
        QCOMPARE(named<QPlainTextEdit>("composeBox")->toPlainText(), QStringLiteral("  سلام به همه  "));
        button("sendButton")->click();
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(posts()[0].json(), Json({{"text", "سلام به همه"}}));
        QTRY_VERIFY(!page->state().sending());
        auto *box = named<QPlainTextEdit>("composeBox");
        QCOMPARE(box->toPlainText(), QString());
        // The box keeps the focus: what is typed next goes on in it.
        QCOMPARE(app->window()->focusWidget(), box);
        // An event with only text and an unknown key acts as typed input for whichever widget has
        // the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("باز"));
        QCoreApplication::sendEvent(app->window()->focusWidget(), &press);
        QCOMPARE(box->toPlainText(), QStringLiteral("باز"));
    }

    // Files in the conversation above: the box is disabled while the message goes, and the focus
    // must not pass on to a file's button out of sight meanwhile and stay there.
    void sendKeepsTheFocusPastFiles()
    {
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages")),
                        [](const FakeRequest &) { return FakeResponse::json(Json::object()); });
        Json items = messageRange(1, 3);
        // Every message carries a file, so the list above the composer holds focusable attachment
        // buttons.
        for (Json &item : items)
            item["attachment"] = {{"fileName", "a.pdf"}, {"size", 2048}, {"downloadPath", "/api/chat/attachments/1"}};
        conversation->set(items);
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 3);
        QTRY_VERIFY(!page->state().loadInFlight());
        type(QStringLiteral("سلام"));
        auto *box = named<QPlainTextEdit>("composeBox");
        QCOMPARE(app->window()->focusWidget(), box);
        button("sendButton")->click();
        QTRY_VERIFY(page->state().sending());
        // While the send runs and the box is disabled, the focus must not sit on any button.
        QVERIFY(!qobject_cast<QAbstractButton *>(app->window()->focusWidget()));
        QTRY_COMPARE(posts().size(), 1);
        QTRY_VERIFY(!page->state().sending());
        QTRY_COMPARE(app->window()->focusWidget(), box);
    }

    // In an empty document the cursor's x marks where text will start. The test expects it in the
    // right quarter of the viewport, as right-to-left input should be.
    void typedPersianStartsAtTheRight()
    {
        openReady();
        type(QStringLiteral("سلام"));
        auto *box = named<QPlainTextEdit>("composeBox");
        QTextCursor start(box->document());
        QVERIFY2(box->cursorRect(start).x() > box->viewport()->width() * 3 / 4,
                 qPrintable(QString::number(box->cursorRect(start).x())));
    }

    void blanksSendNothing()
    {
        openReady();
        type(QStringLiteral("   \n  "));
        // The button stays enabled for whitespace. Blank text is refused only at the click, and
        // then nothing is sent and sending never starts.
        QVERIFY(button("sendButton")->isEnabled());
        button("sendButton")->click();
        QVERIFY(!page->state().sending());
        QCOMPARE(posts().size(), 0);
    }

    // A failed send toasts the server's message and leaves the typed text in the box.
    void failedSendKeepsText()
    {
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages")),
                        [](const FakeRequest &) {
                            return FakeResponse::json({{"message", "ارسال نشد"}}, 500);
                        });
        conversation->set(messageRange(1, 3));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 3);
        type(QStringLiteral("متن"));
        button("sendButton")->click();
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("ارسال نشد")});
        QTRY_VERIFY(!page->state().sending());
        QCOMPARE(named<QPlainTextEdit>("composeBox")->toPlainText(), QStringLiteral("متن"));
    }

    void sentMessageAppearsOnce()
    {
        openReady();
        // The send's reload is skipped while a slow poll runs; the poll or the next one brings it.
        conversation->newestDelayMs = 400;
        // A 400 ms delay on the newest-messages reply lets the test catch a poll in flight, so the
        // send lands while that poll is running.
        QTRY_VERIFY(page->state().loadInFlight());
        // Message 4 is added on the server side, standing in for the message just sent, so the
        // next poll returns it.
        conversation->append(messageRange(4, 4));
        type(QStringLiteral("پیام تازه"));
        button("sendButton")->click();
        QTRY_VERIFY(!page->state().sending());
        QTRY_COMPARE(page->state().messages().size(), 4);
        conversation->newestDelayMs = 0;
        // Two more polls served after this point mean at least one whole poll began after the
        // send, so a duplicate would have had time to appear.
        const int served = conversation->newestServed;
        QTRY_VERIFY(conversation->newestServed >= served + 2);
        QCOMPARE(shownIds(), (QList<qint64>{1, 2, 3, 4}));
    }

    void pickLimits_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("toast");
        // 20971520 bytes is exactly 20 × 1024 × 1024; one byte more is refused with the size
        // toast.
        QTest::newRow("20971520 accepted") << qint64(20971520) << QString();
        QTest::newRow("20971521 refused") << qint64(20971521) << "حداکثر حجم فایل ۲۰ مگابایت است.";
        QTest::newRow("empty refused") << qint64(0) << "فایل خالی یا غیرقابل خواندن است.";
    }
    void pickLimits()
    {
        QFETCH(qint64, size);
        QFETCH(QString, toast);
        openReady();
        pick(QStringLiteral("big.pdf"), QByteArray(size, 'x'));
        QCOMPARE(app->errorToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(page->state().pendingBytes().has_value(), toast.isEmpty());
        // The picker is expected to receive the state's own list of allowed extensions, which has
        // 22 entries.
        QCOMPARE(picker->requests().last().extensions, ConversationState::pickableExtensions());
        QCOMPARE(picker->requests().last().extensions.size(), 22);
    }

    void pickCancelUnreadableReplace()
    {
        openReady();
        button("attachButton")->click(); // cancelled
        QTRY_VERIFY(!page->state().preparing());
        QVERIFY(!page->state().pendingBytes());
        QVERIFY(app->errorToasts().isEmpty());

        // This path was never written to, so reading it fails despite the declared size of 10. It
        // gets the same toast as an empty file.
        picker->setNextFile(PickedFile{QStringLiteral("gone.pdf"), folder->filePath(QStringLiteral("gone.pdf")), 10});
        button("attachButton")->click();
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("فایل خالی یا غیرقابل خواندن است.")});
        QTRY_VERIFY(!page->state().preparing());

        pick(QStringLiteral("first.pdf"), "one");
        QCOMPARE(page->state().pendingName(), std::optional<QString>(QStringLiteral("first.pdf")));
        // While a file is pending, recording and typing are both disabled, and the box shows the
        // pending placeholder.
        QVERIFY(!button("recordButton")->isEnabled());
        QVERIFY(!named<QPlainTextEdit>("composeBox")->isEnabled());
        QCOMPARE(named<QPlainTextEdit>("composeBox")->placeholderText(), QStringLiteral("پیوست آماده ارسال"));
        // A second pick replaces the first rather than adding to it.
        pick(QStringLiteral("second.pdf"), "two");
        QCOMPARE(page->state().pendingName(), std::optional<QString>(QStringLiteral("second.pdf")));
        QCOMPARE(*page->state().pendingBytes(), QByteArray("two"));
        button("removePending")->click();
        QVERIFY(!page->state().pendingBytes());
        QVERIFY(!shown("pendingBar"));
    }

    void pendingVoiceByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The voice type depends on the name: lowercase .wav becomes audio/wav, while .WAV falls
        // through to application/octet-stream.
        QTest::newRow(".wav") << "note.wav"
                              << "audio/wav";
        QTest::newRow(".WAV") << "note.WAV"
                              << "application/octet-stream";
    }
    void pendingVoiceByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        openReady();
        pick(name, "RIFF");
        QVERIFY(page->pendingTile());
        QCOMPARE(page->pendingTile()->inputs().contentType, type);
        QVERIFY(page->pendingTile()->inputs().pending);
    }

    // Sending with a file pending posts the file on its own and keeps the typed text in the box
    // for later.
    void uploadAloneKeepsText()
    {
        openReady();
        server->on("POST", "/api/chat/classes/5/messages/attachment", [](const FakeRequest &) {
            FakeResponse held = FakeResponse::json(Json::object());
            // A hold at 0 keeps the answer back until releaseHeld is called.
            held.holdAt = {0};
            return held;
        });
        type(QStringLiteral("بعدا"));
        // Three MiB gives a real upload whose progress labels can be watched.
        pick(QStringLiteral("a.png"), QByteArray(3 * 1024 * 1024, 'p'));
        QStringList labels;
        QTimer watch;
        // Each timer tick records the progress label only when it differs from the last one
        // recorded, so labels ends up as the sequence of distinct texts. page is checked first,
        // because the page can be gone by the time a tick runs.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (page && shown("progressArea")) {
                const QString text = named<QLabel>("progressLabel")->text();
                if (labels.isEmpty() || labels.last() != text)
                    labels.append(text);
            }
        });
        watch.start(0);
        button("sendButton")->click();
        // The answer waits until the last label was seen: on a loaded machine the upload's end
        // and an answer at once would come in one turn of the event loop.
        QTRY_VERIFY(labels.contains(QStringLiteral("در حال ثبت فایل…")));
        server->releaseHeld();
        QTRY_VERIFY(!page->state().sending());
        watch.stop();
        QCOMPARE(posts().size(), 1);
        // The one post is multipart: its first part is the file, and its type comes from the .png
        // name.
        QCOMPARE(posts()[0].parts[0].contentType, QByteArray("image/png"));
        QCOMPARE(posts()[0].parts[0].content.size(), 3 * 1024 * 1024);
        QVERIFY(!page->state().pendingBytes());
        QCOMPARE(named<QPlainTextEdit>("composeBox")->toPlainText(), QStringLiteral("بعدا"));
        QVERIFY(labels.size() >= 2);
        QVERIFY(labels.first().startsWith(QStringLiteral("در حال ارسال فایل ")));
        QVERIFY(labels.contains(QStringLiteral("در حال ثبت فایل…")));
    }

    // A 413 answer gives the size-limit toast rather than the body's text, and the file stays
    // pending so it can be sent again.
    void failedUploadKeepsFile()
    {
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages/attachment")),
                        [](const FakeRequest &) { return FakeResponse::text("too big", 413); });
        conversation->set(messageRange(1, 3));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 3);
        pick(QStringLiteral("a.pdf"), "pdf");
        button("sendButton")->click();
        QTRY_COMPARE(app->errorToasts(), QStringList{QStringLiteral("حداکثر حجم فایل ۲۰ مگابایت است.")});
        QTRY_VERIFY(!page->state().sending());
        QCOMPARE(page->state().pendingName(), std::optional<QString>(QStringLiteral("a.pdf")));
    }

    void progressLabels()
    {
        openReady();
        const auto label = [this] { return named<QLabel>("progressLabel")->text(); };
        // Held while the progress is read: a delay could end before a loaded machine looks.
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages")),
                        [](const FakeRequest &) {
                            FakeResponse held = FakeResponse::json(Json::object());
                            held.holdAt = {0};
                            return held;
                        });
        type(QStringLiteral("x"));
        button("sendButton")->click();
        QTRY_VERIFY(shown("progressArea"));
        QCOMPARE(label(), QStringLiteral("در حال ارسال پیام…"));
        // A text send shows a busy bar with a maximum of 0 rather than a percentage.
        QCOMPARE(named<QProgressBar>("uploadProgress")->maximum(), 0);
        server->releaseHeld();
        QTRY_VERIFY(!page->state().sending());
        QVERIFY(!shown("progressArea"));
    }

    // When permission is denied, recording never starts, and a settings button appears. That
    // button launches the system's microphone privacy page.
    void recorderDenied()
    {
        recorderSetup->permission = false;
        openReady();
        button("recordButton")->click();
        QTRY_COMPARE(app->errorToasts(),
                     QStringList{QStringLiteral("برای ضبط ویس، اجازه استفاده از میکروفن را بدهید.")});
        QTRY_VERIFY(shown("micSettings"));
        QVERIFY(!page->state().recording());
        QCOMPARE(recorderLog->starts, 0);
        button("micSettings")->click();
        QCOMPARE(launcher->launches(), QList<QUrl>{QUrl(QStringLiteral("ms-settings:privacy-microphone"))});
    }

    // When start fails, the take's file is removed and the settings button is shown. A later start
    // that succeeds hides the button and records at 16000 Hz mono.
    void recorderStartFails()
    {
        recorderSetup->startFails = true;
        openReady();
        button("recordButton")->click();
        QTRY_COMPARE(app->errorToasts(),
                     QStringList{QStringLiteral("ضبط شروع نشد. اتصال و دسترسی میکروفن را بررسی کنید.")});
        QTRY_VERIFY(!page->state().recorderBusy());
        QVERIFY(shown("micSettings"));
        QVERIFY(!page->state().recordingFile());
        QVERIFY(!QFile::exists(recorderLog->paths.last()));
        // A start that works hides the settings button again.
        recorderSetup->startFails = false;
        record();
        QVERIFY(!shown("micSettings"));
        QCOMPARE(recorderLog->configs.last().sampleRate, 16000);
        QCOMPARE(recorderLog->configs.last().numChannels, 1);
    }

    void headerOnlyTakeIsDropped()
    {
        // With no payload, the take holds only the WAV header and is dropped without a toast.
        recorderSetup->payload.clear();
        openReady();
        record();
        const QString file = *page->state().recordingFile();
        QVERIFY(QFile::exists(file));
        button("stopRecording")->click();
        QTRY_VERIFY(!page->state().recording());
        QVERIFY(!page->state().pendingBytes());
        QVERIFY(app->errorToasts().isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // The take stops itself at 180 seconds. It keeps the header plus the payload in memory as a
    // pending voice-*.wav, and its file on disk is removed.
    void takeStopsItselfAt180()
    {
        openReady();
        record();
        // 180 ticks of 20 ms, each late on a loaded machine: the wait allows for that.
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().recording(), 120000);
        QCOMPARE(page->state().recordSeconds(), 180);
        QVERIFY(page->state().pendingBytes());
        QCOMPARE(page->state().pendingBytes()->size(), WavWriter::HeaderSize + recorderSetup->payload.size());
        QVERIFY(page->state().pendingName()->startsWith(QStringLiteral("voice-")));
        QVERIFY(page->state().pendingName()->endsWith(QStringLiteral(".wav")));
        QCOMPARE(page->pendingTile()->inputs().contentType, QStringLiteral("audio/wav"));
        QVERIFY(!QFile::exists(recorderLog->paths.last()));
        // The pending voice note plays from memory, without a request.
        page->pendingTile()->findChild<QAbstractButton *>(QStringLiteral("attachmentButton"))->click();
        QTRY_VERIFY(page->pendingTile()->playing());
        // Playing the pending note must not fetch anything from the attachments route.
        QCOMPARE(requestsTo(QStringLiteral("/attachments")), 0);
    }

    void recordingText()
    {
        TuningScope tuning;
        // The one-hour tick keeps the counter at zero, so the label can be compared exactly. The
        // 300 ms poll interval keeps the conversation's polling apart from it.
        tuning->chatPollInterval = 300ms;
        tuning->chatRecordTick = 1h;
        openReady();
        record();
        QCOMPARE(named<QLabel>("recordingText")->text(), QStringLiteral("در حال ضبط ۰:۰۰"));
        button("cancelRecording")->click();
        QTRY_VERIFY(!page->state().recording());
        // Cancelling calls the recorder's cancel once, keeps nothing pending and deletes the file.
        QCOMPARE(recorderLog->cancels, 1);
        QVERIFY(!page->state().pendingBytes());
        QVERIFY(!QFile::exists(recorderLog->paths.last()));
    }

    void lifecycle_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("stops");
        // Becoming inactive or suspended stops the take and keeps it as pending bytes. Becoming
        // active leaves the recorder running.
        QTest::newRow("inactive") << int(Qt::ApplicationInactive) << true;
        QTest::newRow("paused") << int(Qt::ApplicationSuspended) << true;
        QTest::newRow("active") << int(Qt::ApplicationActive) << false;
    }
    void lifecycle()
    {
        TuningScope tuning;
        QFETCH(int, state);
        QFETCH(bool, stops);
        tuning->chatPollInterval = 300ms;
        tuning->chatRecordTick = 1h;
        openReady();
        record();
        // The signal is emitted by hand, as though the system had changed the application state.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationState(state));
        if (stops) {
            QTRY_VERIFY(!page->state().recording());
            QVERIFY(page->state().pendingBytes());
        } else {
            QCoreApplication::processEvents();
            QVERIFY(page->state().recording());
            QCOMPARE(recorderLog->stops, 0);
        }
    }

    void lostDeviceKeepsTake()
    {
        TuningScope tuning;
        tuning->chatPollInterval = 300ms;
        tuning->chatRecordTick = 1h;
        openReady();
        record();
        // When the device is lost, the take ends but its bytes are kept pending rather than thrown
        // away.
        recorderLog->current->loseDevice();
        QTRY_VERIFY(!page->state().recording());
        QVERIFY(page->state().pendingBytes());
    }

    void closeMidTake()
    {
        openReady();
        record();
        const QString file = *page->state().recordingFile();
        // Leaving mid-take releases the recorder once, cancels it once and deletes the file, all
        // without a toast.
        leave();
        QTRY_COMPARE(recorderLog->released, 1);
        QCOMPARE(recorderLog->cancels, 1);
        QVERIFY(!QFile::exists(file));
        QVERIFY(app->errorToasts().isEmpty());
    }

    // A full session: load all 250 messages, send a text, a PDF and a voice note, open an attached
    // PDF, then leave.
    void asAUser()
    {
        const std::shared_ptr<Conversation> shared = conversation;
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages(/attachment)?")),
                        [shared](const FakeRequest &r) {
                            std::lock_guard lock(shared->mutex);
                            // Each stored reply takes the id one past the last message the
                            // conversation holds, so the page sees new ids 251, 252 and 253.
                            const qint64 id = shared->messages.back()["messageId"].get<qint64>() + 1;
                            Json item = {{"messageId", id}, {"isMine", true}, {"sentAt", "2024-10-02T09:00:00"}};
                            // A multipart post with a file part is stored as an attachment reply;
                            // otherwise the posted text is echoed back.
                            if (const FakePart *file = r.part(QStringLiteral("file")))
                                item["attachment"] = {{"fileName", file->fileName.value_or(QString()).toStdString()},
                                                      {"contentType", file->contentType.toStdString()},
                                                      {"size", file->content.size()},
                                                      {"downloadPath", "/api/chat/attachments/9"}};
                            else
                                item["text"] = r.json()["text"];
                            shared->messages.push_back(item);
                            return FakeResponse::json(item);
                        });
        server->on("GET", "/api/chat/attachments/1", FakeResponse::bytes("%PDF-1.4 handout", 200, "application/pdf"));
        Json items = messageRange(1, 250);
        items[249]["attachment"] = {{"fileName", "جزوه.pdf"},
                                    {"contentType", "application/pdf"},
                                    {"size", 16},
                                    {"downloadPath", "/api/chat/attachments/1"}};
        conversation->set(items);
        openClass();
        // The first load is expected to bring fewer than all 250 messages, so the older-messages
        // button appears. It disappears once everything is loaded.
        QTRY_VERIFY(shown("olderMessages"));
        button("olderMessages")->click();
        QTRY_COMPARE(page->state().messages().size(), 250);
        QTRY_VERIFY(!shown("olderMessages"));

        type(QStringLiteral("سلام استاد"));
        button("sendButton")->click();
        QTRY_COMPARE(page->state().messages().size(), 251);
        QCOMPARE(ChatMessage::text(page->state().messages().last()), QStringLiteral("سلام استاد"));
        QTRY_VERIFY(!page->state().sending());

        pick(QStringLiteral("تمرین.pdf"), "%PDF-1.4 answer");
        button("sendButton")->click();
        QTRY_COMPARE(page->state().messages().size(), 252);
        QTRY_VERIFY(!page->state().sending());

        record();
        button("stopRecording")->click();
        QTRY_VERIFY(page->pendingTile());
        page->pendingTile()->findChild<QAbstractButton *>(QStringLiteral("attachmentButton"))->click();
        QTRY_VERIFY(page->pendingTile()->playing());
        button("sendButton")->click();
        QTRY_COMPARE(page->state().messages().size(), 253);
        QTRY_VERIFY(!page->state().sending());
        QVERIFY(ChatAttachment::fileName(*ChatMessage::attachment(page->state().messages().last()))
                    .endsWith(QStringLiteral(".wav")));

        // The PDF of message 250 opens in the default application.
        MessageList *list = page->messageList();
        // Jumping to message 250 makes sure its bubble is built and visible before its button is
        // clicked.
        list->jumpTo(list->topOf(250));
        QTRY_VERIFY(list->bubble(250) && list->bubble(250)->isVisible());
        list->bubble(250)->tile()->findChild<QAbstractButton *>(QStringLiteral("attachmentButton"))->click();
        QTRY_COMPARE(launcher->launches().size(), 1);
        // The file is handed to the launcher as a local file that keeps the attachment's name.
        QVERIFY(launcher->launches()[0].toLocalFile().endsWith(QStringLiteral("جزوه.pdf")));

        button("backButton")->click();
        // page becomes null once the back button has closed and destroyed the page.
        QTRY_VERIFY(page.isNull());
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("Opener"));
        QVERIFY(app->errorToasts().isEmpty());
    }

    void closeDuring_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("send") << "send";
        QTest::newRow("upload") << "upload";
        QTest::newRow("pick") << "pick";
        QTest::newRow("start") << "start";
        QTest::newRow("download") << "download";
    }
    // Every post and download is left unanswered. Leaving the page in the middle of each operation
    // must raise no toast and launch nothing.
    void closeDuring()
    {
        QFETCH(QString, what);
        server->onMatch("POST", QRegularExpression(QStringLiteral("/api/chat/classes/5/messages(/attachment)?")),
                        [](const FakeRequest &) { return FakeResponse::never(); });
        server->on("GET", "/api/chat/attachments/1", FakeResponse::never());
        Json items = messageRange(1, 2);
        items[1]["attachment"] = {{"fileName", "a.pdf"},
                                  {"contentType", "application/pdf"},
                                  {"size", 10},
                                  {"downloadPath", "/api/chat/attachments/1"}};
        conversation->set(items);
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 2);
        if (what == "send") {
            type(QStringLiteral("x"));
            button("sendButton")->click();
            QTRY_COMPARE(posts().size(), 1);
        } else if (what == "upload") {
            pick(QStringLiteral("a.pdf"), "pdf");
            button("sendButton")->click();
            QTRY_COMPARE(posts().size(), 1);
        } else if (what == "pick") {
            picker->setNextFile(writeFile(QStringLiteral("a.pdf"), "pdf"));
            button("attachButton")->click();
            QVERIFY(page->state().preparing());
        } else if (what == "start") {
            // The 100 ms start delay puts the leave while the recorder is still starting; the
            // take's file must still be released and removed.
            recorderSetup->startDelayMs = 100;
            button("recordButton")->click();
            QTRY_COMPARE(recorderLog->starts, 1);
        } else {
            QTRY_VERIFY(page->messageList()->bubble(2));
            page->messageList()
                ->bubble(2)
                ->tile()
                ->findChild<QAbstractButton *>(QStringLiteral("attachmentButton"))
                ->click();
            // Waits until the download request has reached the server, so the leave happens
            // mid-download.
            QTRY_VERIFY(server->waitForRequests(1) && requestsTo(QStringLiteral("/attachments/1")) == 1);
        }
        leave();
        if (what == "start") {
            QTRY_COMPARE(recorderLog->released, 1);
            QTRY_VERIFY(!QFile::exists(recorderLog->paths.last()));
        }
        if (what == "pick")
            QTRY_COMPARE(picker->picks(), 1);
        QCoreApplication::processEvents();
        QVERIFY(app->errorToasts().isEmpty());
        QVERIFY(launcher->launches().isEmpty());
    }
};

QTEST_MAIN(ComposerTest)
#include "tst_composer.moc"
