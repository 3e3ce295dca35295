-- The sandbox's schema: every table, column, key and index, in creation order (a table comes
-- after the tables it references). The catalog reads this file to create the SQLite tables and to
-- know, per column, how its value travels as JSON.
--
-- The dialect is a small part of PostgreSQL's:
--   column     name type [PRIMARY KEY | NOT NULL] [DEFAULT value] [REFERENCES table (column) [ON DELETE action]]
--   table      PRIMARY KEY (columns), UNIQUE (columns)   (named like Postgres: boards_pkey,
--              email_tags_email_id_tag_id_key, email_tags_tag_id_fkey)
--   types      uuid, text, int8, bool, jsonb, text[] (kept as a JSON array), timestamptz, bytea;
--              they are what realtime reports ("_text" for text[])
--   defaults   SQLite expressions, plus gen_random_uuid(), now() (ISO 8601 UTC with
--              milliseconds), true and false
--   indexes    CREATE INDEX IF NOT EXISTS name ON table (columns);
-- A comment line right above a table that starts with "exposed" puts the table on /rest/v1 and
-- realtime and names its row-level rule (whose rows a user may see and write):
--   -- exposed; owner: column          the column holds the user's e-mail address
--   -- exposed; owner via: column      the column references a row the user owns
--   -- exposed; readable by all        every signed-in user reads every row
--   -- exposed; custom owner rule      a rule written in the catalog's code

-- ---- Public tables, reached through /rest/v1 and realtime -----------------------------------

-- exposed; owner: user_id
CREATE TABLE boards (
    id               uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id          text        NOT NULL,
    name             text        NOT NULL,
    slug             text        NOT NULL DEFAULT '',
    color            text        DEFAULT '#3B82F6',
    description      text,
    display_order    int8        DEFAULT 0,
    is_default       bool        NOT NULL DEFAULT false,
    is_preprocessing bool        NOT NULL DEFAULT false,
    is_hidden        bool        NOT NULL DEFAULT false,
    created_at       timestamptz DEFAULT now(),
    updated_at       timestamptz DEFAULT now(),
    UNIQUE (user_id, slug)
);
CREATE INDEX IF NOT EXISTS boards_user_idx ON boards (user_id, display_order);

-- exposed; owner: user_id
CREATE TABLE emails (
    id                  uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    provider_message_id text,
    thread_id           text,
    subject             text,
    snippet             text,
    from_email          text,
    from_name           text,
    to_emails           text[]      DEFAULT '[]',
    cc_emails           text[]      DEFAULT '[]',
    bcc_emails          text[]      DEFAULT '[]',
    date                timestamptz,
    internal_date       int8,
    labels              text[]      DEFAULT '[]',
    is_read_server      bool        NOT NULL DEFAULT false,
    is_read_internal    bool        NOT NULL DEFAULT false,
    is_starred          bool        NOT NULL DEFAULT false,
    is_inbox            bool        NOT NULL DEFAULT false,
    is_draft            bool        NOT NULL DEFAULT false,
    is_sent             bool        NOT NULL DEFAULT false,
    is_autopilot        bool        NOT NULL DEFAULT false,
    created_internal    bool        NOT NULL DEFAULT false,
    in_reply_to         text,
    has_attachments     bool        NOT NULL DEFAULT false,
    attachment_count    int8        DEFAULT 0,
    attachments         jsonb       DEFAULT '[]',
    synced_at           timestamptz DEFAULT now(),
    board_id            text,
    board_position      int8        DEFAULT 0,
    user_id             text        NOT NULL,
    provider            text,
    send_status         text,
    send_error          text,
    send_attempted_at   timestamptz,
    body_text           text,
    body_html           text,
    created_at          timestamptz DEFAULT now(),
    updated_at          timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS emails_board_idx ON emails (user_id, board_id, board_position);
CREATE INDEX IF NOT EXISTS emails_thread_idx ON emails (user_id, thread_id);
CREATE INDEX IF NOT EXISTS emails_date_idx ON emails (user_id, internal_date);

-- exposed; owner: user_id
CREATE TABLE tags (
    id            uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id       text        NOT NULL,
    name          text        NOT NULL,
    color         text        DEFAULT '#3B82F6',
    description   text,
    is_system_tag bool        NOT NULL DEFAULT false,
    created_at    timestamptz DEFAULT now(),
    updated_at    timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS tags_user_idx ON tags (user_id, name);

-- exposed; owner via: email_id
CREATE TABLE email_tags (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    email_id   text        NOT NULL REFERENCES emails (id) ON DELETE CASCADE,
    tag_id     text        NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
    created_at timestamptz DEFAULT now(),
    UNIQUE (email_id, tag_id)
);
CREATE INDEX IF NOT EXISTS email_tags_tag_idx ON email_tags (tag_id);

-- exposed; owner: user_id
CREATE TABLE user_states (
    user_id               text        PRIMARY KEY,
    focused_suggestion_id text,
    focused_at            timestamptz,
    action_buttons        jsonb,
    updated_at            timestamptz DEFAULT now()
);

-- exposed; owner: user_id
CREATE TABLE suggestions (
    id          uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id     text        NOT NULL,
    status      text        NOT NULL DEFAULT 'pending',
    title       text,
    description text,
    reasoning   text,
    category    text,
    tool_calls  jsonb       DEFAULT '[]',
    resolved_at timestamptz,
    created_at  timestamptz DEFAULT now(),
    updated_at  timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS suggestions_user_idx ON suggestions (user_id, status);

-- exposed; owner via: suggestion_id
CREATE TABLE suggestion_emails (
    id            uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    suggestion_id text        NOT NULL REFERENCES suggestions (id) ON DELETE CASCADE,
    email_id      text        NOT NULL REFERENCES emails (id) ON DELETE CASCADE,
    is_excluded   bool        NOT NULL DEFAULT false,
    created_at    timestamptz DEFAULT now(),
    UNIQUE (suggestion_id, email_id)
);

-- exposed; owner: email
CREATE TABLE users (
    email                              text        PRIMARY KEY,
    display_name                       text,
    language                           text        DEFAULT 'en',
    agent_language                     text        DEFAULT 'en',
    timezone                           text        DEFAULT 'Europe/Stockholm',
    time_format                        text        DEFAULT '24h',
    theme                              text        DEFAULT 'light',
    mail_provider                      text,
    initial_fetch_complete             bool        NOT NULL DEFAULT true,
    initial_fetch_total                int8        DEFAULT 0,
    initial_fetch_progress             int8        DEFAULT 0,
    onboarding_initial_form_complete   bool        NOT NULL DEFAULT false,
    onboarding_set_new_emails_complete bool        NOT NULL DEFAULT false,
    last_active_at                     timestamptz,
    created_at                         timestamptz DEFAULT now(),
    updated_at                         timestamptz DEFAULT now()
);

-- exposed; readable by all
CREATE TABLE plans (
    id                  text        PRIMARY KEY,
    name                text        NOT NULL,
    description         text,
    monthly_price_cents int8        DEFAULT 0,
    created_at          timestamptz DEFAULT now()
);

-- exposed; owner: user_id
CREATE TABLE user_plans (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id    text        NOT NULL,
    plan_id    text        NOT NULL REFERENCES plans (id),
    created_at timestamptz DEFAULT now(),
    UNIQUE (user_id)
);

-- exposed; owner: user_id
CREATE TABLE tonality (
    id                     uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id                text        NOT NULL,
    personality            text,
    vocabulary_rules       text,
    formatting_and_grammar text,
    created_at             timestamptz DEFAULT now(),
    updated_at             timestamptz DEFAULT now(),
    UNIQUE (user_id)
);

-- exposed; owner via: tonality_id
CREATE TABLE tonality_examples (
    id          uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    tonality_id text        NOT NULL REFERENCES tonality (id) ON DELETE CASCADE,
    example     text        NOT NULL,
    created_at  timestamptz DEFAULT now()
);

-- exposed; owner: user_id
CREATE TABLE tonality_dos_donts (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id    text        NOT NULL,
    is_do      bool        NOT NULL DEFAULT true,
    rule       text        NOT NULL,
    created_at timestamptz DEFAULT now()
);

-- exposed; owner: user_id
CREATE TABLE user_notifications (
    user_id             text        PRIMARY KEY,
    emails_version      int8        DEFAULT 0,
    suggestions_version int8        DEFAULT 0,
    user_state_version  int8        DEFAULT 0,
    autopilot_version   int8        DEFAULT 0,
    updated_at          timestamptz DEFAULT now()
);

-- ---- Backend tables (not exposed) ---------------------------------------------------------

CREATE TABLE teams (
    id                  uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    name                text        NOT NULL,
    company_name        text,
    company_address     text,
    company_city        text,
    company_postal_code text,
    company_country     text,
    company_vat_number  text,
    invoice_email       text,
    created_by          text,
    created_at          timestamptz DEFAULT now(),
    updated_at          timestamptz DEFAULT now()
);

CREATE TABLE team_members (
    id        uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    team_id   text        NOT NULL REFERENCES teams (id) ON DELETE CASCADE,
    user_id   text        NOT NULL,
    role      text        NOT NULL DEFAULT 'member',
    joined_at timestamptz DEFAULT now(),
    UNIQUE (team_id, user_id)
);
CREATE INDEX IF NOT EXISTS team_members_user_idx ON team_members (user_id);

CREATE TABLE invitations (
    id          uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    team_id     text        NOT NULL REFERENCES teams (id) ON DELETE CASCADE,
    email       text        NOT NULL,
    role        text        NOT NULL DEFAULT 'member',
    token       text        NOT NULL,
    invited_by  text,
    status      text        NOT NULL DEFAULT 'pending',
    created_at  timestamptz DEFAULT now(),
    expires_at  timestamptz,
    accepted_at timestamptz,
    UNIQUE (token)
);

CREATE TABLE shared_boards (
    id          uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    team_id     text        NOT NULL REFERENCES teams (id) ON DELETE CASCADE,
    name        text        NOT NULL,
    slug        text,
    color       text        DEFAULT '#3B82F6',
    description text,
    access_type text        NOT NULL DEFAULT 'team',
    permission  text        NOT NULL DEFAULT 'write',
    created_by  text,
    created_at  timestamptz DEFAULT now(),
    updated_at  timestamptz DEFAULT now()
);

CREATE TABLE shared_board_members (
    id              uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    shared_board_id text        NOT NULL REFERENCES shared_boards (id) ON DELETE CASCADE,
    user_id         text        NOT NULL,
    added_by        text,
    created_at      timestamptz DEFAULT now(),
    UNIQUE (shared_board_id, user_id)
);

-- Exposed, but after shared_boards because it references it.
-- exposed; custom owner rule; replica identity full
CREATE TABLE shared_board_emails (
    id              uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    shared_board_id text        NOT NULL REFERENCES shared_boards (id) ON DELETE CASCADE,
    email_id        text        NOT NULL REFERENCES emails (id) ON DELETE CASCADE,
    added_by        text,
    created_at      timestamptz DEFAULT now(),
    UNIQUE (shared_board_id, email_id)
);

CREATE TABLE autopilot_settings (
    user_id                  text        PRIMARY KEY,
    enabled                  bool        NOT NULL DEFAULT false,
    integration_settings     jsonb       DEFAULT '{}',
    autopilot_instructions   text        DEFAULT '',
    integration_instructions jsonb       DEFAULT '{}',
    updated_at               timestamptz DEFAULT now()
);

-- One row per tool execution; a group is the executions sharing a suggestion_id.
CREATE TABLE autopilot_activity (
    id                uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id           text        NOT NULL,
    suggestion_id     text,
    email_id          text,
    kind              text        NOT NULL DEFAULT 'executed',  -- "executed" or "skipped"
    suggestion_status text,
    triage_reasoning  text,
    tool_name         text,
    tool_args         jsonb       DEFAULT '{}',
    tool_result       jsonb,
    status            text,
    error_message     text,
    summary           text,
    executed_at       timestamptz DEFAULT now(),
    duration_ms       int8,
    is_reviewed       bool        NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS autopilot_activity_user_idx ON autopilot_activity (user_id, executed_at);

CREATE TABLE integrations (
    id           uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id      text,
    team_id      text,
    name         text        NOT NULL,  -- identifier, e.g. "google_calendar"
    display_name text,
    status       text        NOT NULL DEFAULT 'active',
    activated_by text        NOT NULL DEFAULT 'user',
    settings     jsonb       DEFAULT '{}',
    connected_at timestamptz DEFAULT now()
);

CREATE TABLE usage (
    id            uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id       text        NOT NULL,
    model_name    text,
    input_tokens  int8        DEFAULT 0,
    output_tokens int8        DEFAULT 0,
    usage_type    text,
    created_at    timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS usage_user_idx ON usage (user_id, created_at);

CREATE TABLE provider_credentials (
    user_id                text        PRIMARY KEY,
    provider               text,
    provider_token         text,
    provider_refresh_token text,
    updated_at             timestamptz DEFAULT now()
);

CREATE TABLE mail_server_credentials (
    user_id      text        PRIMARY KEY,
    imap_host    text,
    imap_port    int8        DEFAULT 993,
    smtp_host    text,
    smtp_port    int8        DEFAULT 587,
    username     text,
    password     text,
    connected_at timestamptz DEFAULT now()
);

CREATE TABLE email_attachments (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    email_id   text        NOT NULL REFERENCES emails (id) ON DELETE CASCADE,
    user_id    text        NOT NULL,
    filename   text,
    mime_type  text,
    size       int8        DEFAULT 0,
    content    bytea,
    created_at timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS email_attachments_email_idx ON email_attachments (email_id);

-- Model calls the backend accounted, by kind ("base", "chat_agent", "autopilot",
-- "autopilot_triage"); the usage reports add them up per month and per day.
CREATE TABLE usage_records (
    id                 uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id            text        NOT NULL,
    model_name         text        NOT NULL,
    usage_type         text        NOT NULL,
    input_tokens       int8        NOT NULL DEFAULT 0,
    output_tokens      int8        NOT NULL DEFAULT 0,
    cache_write_tokens int8        NOT NULL DEFAULT 0,
    cache_read_tokens  int8        NOT NULL DEFAULT 0,
    created_at         timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS usage_records_user_time ON usage_records (user_id, created_at);

-- Seconds a user spent reading an e-mail, added up over the client's reports.
CREATE TABLE email_reading_times (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id    text        NOT NULL,
    email_id   text        NOT NULL REFERENCES emails (id) ON DELETE CASCADE,
    seconds    int8        NOT NULL DEFAULT 0,
    reports    int8        NOT NULL DEFAULT 0,
    updated_at timestamptz DEFAULT now(),
    UNIQUE (user_id, email_id)
);

CREATE TABLE activity_events (
    id            uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id       text        NOT NULL,
    activity_type text,
    created_at    timestamptz DEFAULT now()
);

-- ---- Auth service (GoTrue) ------------------------------------------------------------------

CREATE TABLE auth_users (
    id                   uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    email                text,  -- may be null (Microsoft without e-mail)
    encrypted_password   text,  -- "pbkdf2-sha256$iterations$salt$hash"
    email_confirmed_at   timestamptz,
    confirmation_sent_at timestamptz,
    last_sign_in_at      timestamptz,
    app_metadata         jsonb       DEFAULT '{}',
    user_metadata        jsonb       DEFAULT '{}',
    is_anonymous         bool        NOT NULL DEFAULT false,
    banned_until         timestamptz,
    created_at           timestamptz DEFAULT now(),
    updated_at           timestamptz DEFAULT now()
);
CREATE INDEX IF NOT EXISTS auth_users_email_idx ON auth_users (email);

CREATE TABLE auth_identities (
    id              uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id         text        NOT NULL REFERENCES auth_users (id) ON DELETE CASCADE,
    provider        text        NOT NULL,
    provider_id     text        NOT NULL,
    identity_data   jsonb       DEFAULT '{}',
    email           text,
    last_sign_in_at timestamptz,
    created_at      timestamptz DEFAULT now(),
    updated_at      timestamptz DEFAULT now(),
    UNIQUE (provider, provider_id)
);

CREATE TABLE auth_sessions (
    id            uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id       text        NOT NULL REFERENCES auth_users (id) ON DELETE CASCADE,
    aal           text        DEFAULT 'aal1',
    amr_method    text        DEFAULT 'password',
    amr_timestamp int8,
    created_at    timestamptz DEFAULT now(),
    updated_at    timestamptz DEFAULT now()
);

CREATE TABLE auth_refresh_tokens (
    id         uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    token      text        NOT NULL,
    user_id    text        NOT NULL,
    session_id text        NOT NULL REFERENCES auth_sessions (id) ON DELETE CASCADE,
    parent     text,
    revoked    bool        NOT NULL DEFAULT false,
    created_at timestamptz DEFAULT now(),
    updated_at timestamptz DEFAULT now(),
    UNIQUE (token)
);

-- PKCE flow states: the auth code handed to redirect_to and what the exchange needs.
CREATE TABLE auth_flow_states (
    id                     uuid        PRIMARY KEY DEFAULT gen_random_uuid(),  -- the auth code
    user_id                text        NOT NULL,
    provider               text        NOT NULL,
    code_challenge         text        NOT NULL,
    code_challenge_method  text        NOT NULL,
    provider_token         text,
    provider_refresh_token text,
    auth_method            text,
    used                   bool        NOT NULL DEFAULT false,
    created_at             timestamptz DEFAULT now()
);

-- An /authorize request waiting on the local consent page.
CREATE TABLE auth_oauth_requests (
    id                    uuid        PRIMARY KEY DEFAULT gen_random_uuid(),
    provider              text        NOT NULL,
    redirect_to           text,
    scopes                text,
    code_challenge        text,
    code_challenge_method text,
    passthrough           jsonb       DEFAULT '{}',
    created_at            timestamptz DEFAULT now()
);
