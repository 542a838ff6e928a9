#pragma once
// Placeholder until the dialog wrapper lands.
class clsDialog {};
