/*
 * Holds a compile-time table from which full catalog keys are built by joining a group, a dot and
 * one name. test_catalog_contents.cpp walks it twice: once to collect a set that the English table
 * may not go beyond, and once to make one test row per key, which both languages must hold.
 * Together with the check that the two languages have equal keys, this makes the table an exact
 * list: a key added to or dropped from only one of the three places fails a test. The table holds
 * no texts, only the keys.
 */
#pragma once

// Every key the screens ask the catalog for, by group: the texts both languages must hold.
// Each group lists its names separated by blanks.
struct PromisedGroup
{
    // The part of the key before the last dot. It may contain a dot itself: group "chat.loading"
    // with the name "processing" gives "chat.loading.processing", while group "chat" with "title"
    // gives "chat.title". The tests recognise lists of phrases by the prefix "chat.loading.", so
    // renaming that group would make them expect single texts there. Group and names are read as
    // Latin-1, so they should stay plain ASCII, and neither pointer may be null.
    const char *group;
    // Split at each single blank, with empty parts kept. Two blanks in a row, or one at the start
    // or end, would give an empty name and so a key such as "inbox." that the tests would then
    // look for. The compiler joins neighbouring literals without adding anything, so every line
    // but a group's last must end in a blank: without it, "noResults " followed by "confirm" would
    // become the one name "noResultsconfirm". A tab or line break inside a literal would not
    // separate names.
    const char *names;
};

// To add a text, put its name here and its key in both the English and the Swedish table. A name
// under "chat.loading" needs ten different phrases in each language; a name in another group needs
// one text. The same name may stand in several groups, since each gives a separate key:
// "inbox.newEmail" is "New email" and "compose.newEmail" is "New Email". The order of groups and
// names decides only the order of the test rows. Being inline, the table can be included by
// several source files and still be one object.
inline constexpr PromisedGroup kPromisedKeys[] = {
    {"common",
     "save cancel delete edit close open loading error success back next search noResults "
     "confirm yes no emails email settings owner moveTo saving tryAgain ok pageUnavailable"},
    {"auth",
     "login logout logoutButton loginWithGoogle loggingIn notAuthenticated password logInTab tryAgainLink sessionNotKept sessionNotKeptDenied"},
    {"onboarding",
     "title subtitle interfaceLanguage interfaceLanguageDesc agentLanguage agentLanguageDesc "
     "timeDisplay timeDisplayDesc 12hour 24hour initialSync initialSyncDesc startSyncing "
     "starting loadingConfig failedToLoad failedToStart viewing conversationCount fetchProgress"},
    {"inbox",
     "title noEmails noEmailsInBoard selectEmailToView markAsRead markAsUnread archive "
     "moveToTrash star unstar reply replyAll forward compose send sending saveDraft discard to "
     "cc bcc subject from date attachments noSubject draft drafts sent trash spam complete "
     "syncingEmails syncComplete syncCompleteTitle syncingTitle newEmail emailThread showMore showLess loadingEmails "
     "selectEmailsToReview selectEmailsDesc selected continueToInbox skipAndContinue "
     "processing aiTagging aiTaggingProgress hideSpam showSpam hideTrash showTrash hideDrafts "
     "showDrafts composeNewEmail hideComplete showComplete hideSent showSent openChat "
     "stopVoiceAgent startVoiceAgent loadingBoards settingUpWorkspace starting syncInfo "
     "oneFinalStep reviewInstructions latestEmails cannotReach loadFailed retryingSoon "
     "setupRequired setupRequiredDesc markAsComplete voiceNotSupported autopilotActivity write "
     "replied threadCount markedAbove markedBelow unknownSender subjectMissing hasDraftResponse "
     "columnFailed offlineRetrying offlineTrying tryNow"},
    {"compose",
     "newEmail reply replyAll forward editDraft deleteDraft dontSave saveDraft saving to cc "
     "bcc subject addRecipients addCc addBcc writeMessage dropFiles attach send sending "
     "sendAndComplete loadingConversation noContent showFullEmail addTag agent submitAI giveAI "
     "invalidAddress sendAs remove bodyDescription sendAgain unsentFound restore discardUnsent"},
    {"viewer",
     "downloaded from cc bcc copyAddress download removeTag autopilot downloadFailed htmlViewUnavailable "
     "showWholeMessage threadFailed linkGoesElsewhere openLink"},
    {"boards",
     "title new onHold action respond complete sent trash spam drafts moveToBoard createBoard "
     "editBoard deleteBoard boardName boardColor boardDescription systemBoards customBoards "
     "noCustomBoards createFirst addBoard boardsDesc customBoardsUsed optionalDescription "
     "remove createUpTo3 maxBoardsReached system"},
    {"tags",
     "title addTag removeTag createTag editTag deleteTag systemTag systemTags tagName tagColor "
     "tagDescription noTags manageTags aiTags customTags tagsDesc optionalDescription remove "
     "createFirstTag"},
    {"settings",
     "title general generalDesc boards boardsDesc tags tagsDesc themes themesDesc integrations "
     "integrationsDesc autopilot autopilotDesc autopilotPageTitle autopilotPageDescription "
     "enableAutopilot enableAutopilotDesc globalInstructions globalInstructionsDesc "
     "globalInstructionsPlaceholder autopilotIntegrations autopilotIntegrationsDesc "
     "autopilotOn autopilotOff forTools noActiveIntegrations goToIntegrations saveInstructions "
     "savingInstructions settingsSaved placeholderLyra placeholderGoogleDrive "
     "placeholderGoogleCalendar placeholderIntegration tonality tonalityDesc tonalityPageTitle "
     "tonalityPageDescription analyzeTonality analyzingTonality analyzeTonalityTooltip "
     "writingStyle personality personalityPlaceholder vocabularyRules "
     "vocabularyRulesPlaceholder formattingAndGrammar formattingAndGrammarPlaceholder "
     "saveChanges saving examples examplesDescription addExample addExamplePlaceholder "
     "dosAndDonts do dont addDo addDont add enterRule enterExample deleteExampleConfirm "
     "deleteRuleConfirm teams teamsDesc account email plan planDesc planError noPlan emailProvider "
     "emailProviderDesc costsEstimate priceNotSet agentUsageColumn autopilotUsageColumn triageUsageColumn total costPerMonth showDailyBreakdown hideDailyBreakdown loadingDailyBreakdown noDailyData loadingUsage usageFailed noUsage comingSoon interfaceLanguage interfaceLanguageDesc agentLanguage "
     "agentLanguageDesc timezone timezoneDesc timeFormat timeFormatDesc auto autoDetect preferences "
     "connectedAccount backToInbox providerGoogle providerMicrosoft providerYahoo providerSmtp "
     "usageStatistics month errorLoadingTonality"},
    {"themes",
     "title description dark darkDesc light lightDesc system systemDesc sand sandDesc "
     "vermillion vermillionDesc coral coralDesc pale paleDesc lagoon lagoonDesc mocha "
     "mochaDesc sunburst sunburstDesc dimSmalt dimSmaltDesc ale aleDesc"},
    {"integrations",
     "title description activeIntegrations availableIntegrations personalIntegrations "
     "teamIntegrations noActiveIntegrations notAvailableInBeta personal personalDesc team "
     "teamIntegrationsFor noTeamWarning connect disconnect connected disconnected "
     "calendarConnected calendarConnectionFailed notYetAvailable lyraDesc brikkzDesc "
     "hubspotDesc googleDriveDesc googleCalendarDesc wordpressDesc shopifyDesc clickupDesc "
     "slackDesc notionDesc asanaDesc trelloDesc jiraDesc salesforceDesc zendeskDesc "
     "intercomDesc mailchimpDesc stripeDesc quickbooksDesc xeroDesc dropboxDesc airtableDesc "
     "mondayDesc linearDesc githubDesc gitlabDesc figmaDesc calendlyDesc zoomDesc "
     "driveConnected driveConnectionFailed"},
    {"lyra",
     "connect settings connectDescription updateDescription username password facilityId "
     "siteId usernamePlaceholder passwordPlaceholder facilityIdPlaceholder siteIdPlaceholder "
     "change connecting saving saveChanges usernameFacilitySiteRequired passwordRequired "
     "failedToConnect failedToConnectCheckCredentials"},
    {"suggestions",
     "title accept decline noSuggestions upToDate processing"},
    {"chat",
     "title placeholder send thinking voiceMode textMode connectingToAgent connectingPlaceholder "
     "emptyState connectedTools retry closeChat minimizeChat typeMessage sendMessage connectFailed"},
    {"chat.loading",
     "processing get_suggestion search_emails read_email read_attachment get_emails_in_board "
     "move_emails forward_email create_email add_email_to_suggestion "
     "remove_email_from_suggestion get_all_boards create_and_focus_suggestion "
     "gcal_list_calendars gcal_list_events gcal_get_event gcal_create_event gcal_update_event "
     "gcal_delete_event gcal_find_free_time gdrive_search_files gdrive_get_file "
     "gdrive_list_folder gdrive_create_folder gdrive_create_file "
     "gdrive_upload_email_attachment gdrive_delete_file gdrive_move_file gdrive_rename_file "
     "gdrive_share_file gdrive_remove_permission lyra_get_information_about_site "
     "lyra_get_accommodation_type_and_guest_groupings lyra_date_and_price_check "
     "lyra_create_booking lyra_get_booking lyra_update_booking hubspot_search_record "
     "hubspot_get_record hubspot_available_fields hubspot_create_record hubspot_update_record "
     "hubspot_delete_record hubspot_associate_records hubspot_log_activity hubspot_sync_fields"},
    {"chat.completed",
     "gcal_create_event gcal_update_event gcal_delete_event move_emails forward_email "
     "search_emails read_email read_attachment gdrive_create_folder gdrive_create_file "
     "gdrive_upload_email_attachment gdrive_delete_file gdrive_move_file gdrive_rename_file "
     "gdrive_share_file gdrive_remove_permission lyra_create_booking lyra_update_booking "
     "hubspot_create_record hubspot_update_record hubspot_delete_record "
     "hubspot_associate_records hubspot_log_activity hubspot_sync_fields"},
    {"errors",
     "generic network unauthorized notFound serverError unreadable notFoundAt"},
    {"confirm",
     "deleteEmail discardDraft discardChanges saveAsDraft discardAndClose"},
    {"time",
     "justNow minutesAgo hoursAgo yesterday daysAgo"},
    {"invite",
     "title youveBeenInvited acceptInvitation declineInvitation invitationExpired "
     "invitationInvalid alreadyMember joiningTeam successfullyJoined"},
    {"teams",
     "title description backToTeams loadingTeam editTeam deleteTeam name companyInfoOptional "
     "company companyName companyInfo invoiceEmail address streetAddress postalCode city "
     "country vatNumber members inviteMember email role member admin sending sendInvite link "
     "copy remove leaveTeam pendingInvitations revoke yourTeams createTeam newTeam myTeam "
     "creating noTeamsYet createToCollaborate"},
    {"filter",
     "tags noTags searchTags addMoreTags searchOrSender searchPlaceholder addMoreOrSearch "
     "senderSuggestions clear search close searchResults noResults matchScore"},
    {"smtp",
     "title subtitle description quickSetup email password passwordHint passwordHintYahoo "
     "serverSettings imapServer smtpServer port testConnection testing connecting connect "
     "connectionSuccess connectionFailed stepTitle stepDescription imapExplained smtpExplained "
     "appPasswordRequired appPasswordInfo"},
};
