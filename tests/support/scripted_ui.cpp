// The scripted dialogs come here.
