#pragma once

// The two intrusive lists the dot-matrix device keeps its objects in. Every
// node comes from the game's block arena (dotMatrixNew); liquidating a list
// destroys its nodes and hands their memory back.

// Singly linked, newest first: the objects the device owns (displays,
// palettes, fonts and their glyph images).
class DmxSafeDump {
 public:
  class Node {
   public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    Node* next() const { return next_; }

   private:
    friend class DmxSafeDump;
    Node* next_ = nullptr;
  };

  DmxSafeDump() = default;
  DmxSafeDump(const DmxSafeDump&) = delete;
  DmxSafeDump& operator=(const DmxSafeDump&) = delete;
  ~DmxSafeDump() { liquidateNodes(); }

  void addNode(Node* node);
  // Destroys every node, newest first; the list is empty afterwards.
  void liquidateNodes();
  Node* head() const { return head_; }

 private:
  Node* head_ = nullptr;
};

// Doubly linked, so that a node can leave from anywhere: the movies that
// play and those that are stopped.
class DmxProcessDump {
 public:
  class Node {
   public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;

    Node* previous() const { return previous_; }
    Node* next() const { return next_; }

   private:
    friend class DmxProcessDump;
    Node* previous_ = nullptr;
    Node* next_ = nullptr;
  };

  DmxProcessDump() = default;
  DmxProcessDump(const DmxProcessDump&) = delete;
  DmxProcessDump& operator=(const DmxProcessDump&) = delete;
  ~DmxProcessDump() { liquidateNodes(); }

  // Pushes at the head.
  void addNode(Node* node);
  // Unlinks a node of this list and clears its links.
  void remNode(Node* node);
  // Destroys every node; the list is empty afterwards.
  void liquidateNodes();
  Node* head() const { return head_; }

 private:
  Node* head_ = nullptr;
};
