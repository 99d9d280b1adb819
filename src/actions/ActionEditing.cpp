/*
 * Builds the link pop-up menu and the objects that act on it: a shared pop-up state, a refresh
 * helper, a link writer and the fixed-action, key, destination and choose-action command sets, all
 * sharing the same state. The constructor wires each menu item to one of these command sets.
 * connectTo later supplies the refresh parts, the tree-root commands and the pane's buttons. The
 * remaining methods forward to the pop-up state or show the menu.
 */
#include "actions/ActionEditing.h"

#include "actions/ChooseActionButtons.h"
#include "actions/DestinationCommands.h"
#include "actions/FixedActionCommands.h"
#include "actions/KeyCommands.h"
#include "actions/LinkPopUpMenu.h"
#include "actions/LinkPopUpState.h"
#include "actions/LinkWriter.h"
#include "data/SharedState.h"
#include "pane/PaneOperations.h"
#include "runtime/SlotGuard.h"

#include <QAction>

// m_ownMenu holds the menu only when no window is given; with a window it stays null.
ActionEditing::ActionEditing(SharedState& state, OutlineGrid& grid, QWidget* window)
    : m_state(state),
      m_menu(new LinkPopUpMenu(window)),
      m_ownMenu(window ? nullptr : m_menu),
      m_popUpState(std::make_unique<LinkPopUpState>(state, grid, *m_menu)),
      m_refresh(state, *m_popUpState)
{
    // The writer is made before the fixed-action and destination commands because both take it by
    // reference.
    m_writer = std::make_unique<LinkWriter>(state, m_refresh);
    m_fixedActions = std::make_unique<FixedActionCommands>(state, *m_popUpState, *m_writer);
    m_keyCommands = std::make_unique<KeyCommands>(state, *m_popUpState, *m_menu, m_refresh);
    m_destinations = std::make_unique<DestinationCommands>(state, *m_popUpState, *m_writer, m_refresh);
    m_buttons = std::make_unique<ChooseActionButtons>(state, *m_popUpState, *m_menu, m_refresh);

    UserPrompts& prompts = state.prompts;
    // Every item goes through connectGuarded with the shared prompts, so each handler runs under
    // that guard rather than through a plain connection.
    auto on = [&](QAction* item, auto handler) { connectGuarded(prompts, item, &QAction::triggered, this, handler); };
    FixedActionCommands* fixed = m_fixedActions.get();
    KeyCommands* keys = m_keyCommands.get();
    DestinationCommands* destinations = m_destinations.get();
    // m_rootCommands stays null until connectTo supplies it, so before then this item does
    // nothing.
    on(m_menu->PopUpSetAsTreeRoot, [this] {
        if (m_rootCommands)
            m_rootCommands->PopUpSetAsTreeRoot_Click();
    });
    on(m_menu->LinkTakeMessage, [fixed] { fixed->LinkTakeMessage_Click(); });
    on(m_menu->LinkHangUp, [fixed] { fixed->LinkHangUp_Click(); });
    on(m_menu->LinkSignIn, [fixed] { fixed->LinkSignIn_Click(); });
    on(m_menu->LinkGreetingsAdministrator, [fixed] { fixed->LinkGreetingsAdministrator_Click(); });
    on(m_menu->LinkAttemptTransfer, [fixed] { fixed->LinkAttemptTransfer_Click(); });
    on(m_menu->LinkSendToGreeting, [fixed] { fixed->LinkSendToGreeting_Click(); });
    on(m_menu->LinkCallHandler, [destinations] { destinations->LinkCallHandler_Click(); });
    on(m_menu->LinkInterviewer, [destinations] { destinations->LinkInterviewer_Click(); });
    on(m_menu->LinkSubscriber, [destinations] { destinations->LinkSubscriber_Click(); });
    on(m_menu->LinkDirectoryHandler, [destinations] { destinations->LinkDirectoryHandler_Click(); });
    on(m_menu->LinkIgnoreKey, [keys] { keys->LinkIgnoreKey_Click(); });
    on(m_menu->LinkSkipGreeting, [keys] { keys->LinkSkipGreeting_Click(); });
    on(m_menu->LinkLockKey, [keys] { keys->LinkLockKey_Click(); });
    on(m_menu->linkLockAllKeys, [keys] { keys->linkLockAllKeys_Click(); });
    on(m_menu->linkUnlockAllKeys, [keys] { keys->linkUnlockAllKeys_Click(); });
}

ActionEditing::~ActionEditing() = default;

void ActionEditing::connectTo(const LinkRefresh::Parts& parts, TreeRootCommands* rootCommands)
{
    // Calling this again replaces the root commands. The buttons are connected only when the parts
    // include a pane.
    m_refresh.connectTo(parts);
    m_rootCommands = rootCommands;
    if (parts.pane)
        m_buttons->connectButtons(parts.pane->chooseActionButtons());
}

void ActionEditing::setDialogs(DialogOperations* dialogs)
{
    m_destinations->setDialogs(dialogs);
}

// These methods only forward to the pop-up state, which keeps the menu's settings and the current
// link.
void ActionEditing::AdjustMenuSettings()
{
    m_popUpState->AdjustMenuSettings();
}

void ActionEditing::resetLinkFromTab()
{
    m_popUpState->resetLinkFromTab();
}

void ActionEditing::paneShows(const QString& strObjectID)
{
    m_popUpState->paneShows(strObjectID);
}

void ActionEditing::PopUpLinkMenu(const QPoint& globalPosition)
{
    // Shows the menu as it stands. Nothing here calls AdjustMenuSettings first.
    m_menu->popup(globalPosition);
}
